// The engines as the library builds them: their own tables, the engine's threads.
// Kept apart so that tests which drive the engines with their own threads and tables
// need none of this.
#include "handlers/response_render.h"
#include "handlers/response_ui.h"
#include "ipc/engines/render_thread_combin.h"
#include "ipc/engines/ui_thread_combin.h"

namespace zolv {

UIThreadCombin::UIThreadCombin()
    : UIThreadCombin(std::unique_ptr<ResponseHandle>(new ResponseUI), engineThread(TID_UI)) {}

RenderThreadCombin::RenderThreadCombin()
    : RenderThreadCombin(std::unique_ptr<ResponseHandle>(new ResponseRender), engineThread(TID_RENDERER)) {}

}  // namespace zolv
