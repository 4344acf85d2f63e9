// The render-speed request: the factor applies to every clock of the page process, not
// only to the browser named. Renderer thread.
#include "handlers/response_render.h"
#include "handlers/time_scaling.h"
#include "ipc/wire/value.h"

bool ResponseRender::rsp_AdjustRenderSpeed(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct> request,
                                           std::shared_ptr<zolv::Instruct>) {
  if (request->values.empty() || request->values.at(0).type != zolv::kValueDouble) return false;
  applyRenderSpeed(request->values.getDouble(0));
  return true;
}
