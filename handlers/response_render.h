#pragma once
// The page process's request table, served on the renderer thread by
// zolv::RenderThreadCombin.
#include "handlers/response_handle.h"

class ResponseRender : public ResponseHandle {
 public:
  ResponseRender();

  typedef bool (ResponseRender::*Method)(CefRefPtr<CefBrowser>, std::shared_ptr<zolv::Instruct>,
                                         std::shared_ptr<zolv::Instruct>);
};
