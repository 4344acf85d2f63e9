// The render-speed request: the factor applies to every clock of the page process, not
// only to the browser named. Renderer thread.
#include "handlers/response_render.h"
#include "handlers/time_scaling.h"
#include "ipc/wire/requests_to_page.h"

bool ResponseRender::rsp_AdjustRenderSpeed(const zolv::ResolvedBrowser&, zolv::InstructPtr request, zolv::InstructPtr) {
  double factor = 0.0;
  if (!zolv::to_page::kAdjustRenderSpeed.read(*request, &factor)) return false;
  applyRenderSpeed(factor);
  return true;
}
