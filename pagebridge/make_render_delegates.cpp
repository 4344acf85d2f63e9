// The page process's delegates, made once when its renderer thread starts.
#include "app/client_app.h"
#include "pagebridge/client_render_delegate.h"
#include "pagebridge/my_render_delegate.h"

void ClientApp::makeRenderDelegates(RenderDelegateSet& delegates) {
  client_renderer::CreateRenderDelegates(delegates);
  delegates.insert(new MyRenderDelegate);
}
