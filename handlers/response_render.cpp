#include "handlers/response_render.h"

#include "ipc/wire/requests_to_page.h"

ResponseRender::ResponseRender() {
  namespace req = zolv::to_page;
  using Self = ResponseRender;
  // Registration order of the page table.
  serve(req::kInvokedJSMethod, &Self::rsp_invokedJSMethod);
  serve(req::kCallJSMethod, &Self::rsp_callJSMethod);
  serve(req::kQueryElementAttrib, &Self::rsp_queryElementAttrib);
  serve(req::kInjectJS, &Self::rsp_injectJS);
  serve(req::kAsyncInvokedJSMethod, &Self::rsp_asyncInvokedJSMethod);
  serve(req::kAdjustRenderSpeed, &Self::rsp_AdjustRenderSpeed);
}
