#include "pagebridge/make_render_delegates.h"

#include "pagebridge/client_render_delegate.h"
#include "pagebridge/my_render_delegate.h"

void makePageDelegates(ClientApp::RenderDelegateSet& delegates) {
  client_renderer::CreateRenderDelegates(delegates);
  delegates.insert(new MyRenderDelegate);
}
