#include "handlers/response_render.h"

namespace {

struct Row {
  const char* key;
  ResponseRender::Method method;  // null until the handler exists
};

// Registration order of the page table. Rows without a method yet register nothing.
const Row kRows[] = {
    {"rsp_invokedJSMethod", nullptr},
    {"rsp_callJSMethod", nullptr},
    {"rsp_queryElementAttrib", nullptr},
    {"rsp_injectJS", nullptr},
    {"rsp_asyncInvokedJSMethod", nullptr},
    {"rsp_AdjustRenderSpeed", nullptr},
};

}  // namespace

ResponseRender::ResponseRender() {
  for (const Row& row : kRows) {
    if (row.method) registerHandler(row.key, row.method);
  }
}
