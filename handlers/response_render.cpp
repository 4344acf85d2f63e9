#include "handlers/response_render.h"

namespace {

struct Row {
  const char* key;
  ResponseRender::Method method;  // null until the handler exists
};

// Registration order of the page table. Rows without a method yet register nothing.
const Row kRows[] = {
    {"rsp_invokedJSMethod", &ResponseRender::rsp_invokedJSMethod},
    {"rsp_callJSMethod", &ResponseRender::rsp_callJSMethod},
    {"rsp_queryElementAttrib", &ResponseRender::rsp_queryElementAttrib},
    {"rsp_injectJS", &ResponseRender::rsp_injectJS},
    {"rsp_asyncInvokedJSMethod", &ResponseRender::rsp_asyncInvokedJSMethod},
    {"rsp_AdjustRenderSpeed", &ResponseRender::rsp_AdjustRenderSpeed},
};

}  // namespace

ResponseRender::ResponseRender() {
  for (const Row& row : kRows) {
    if (row.method) registerHandler(row.key, row.method);
  }
}
