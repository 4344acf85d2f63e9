#include "pagebridge/frame_path.h"

std::string framePath(CefRefPtr<CefFrame> frame) {
  std::string path;
  for (CefRefPtr<CefFrame> f = frame; f; f = f->GetParent()) {
    path += std::to_string(static_cast<int32_t>(static_cast<uint64_t>(f->GetIdentifier()) & 0xffffffffu));
    if (f->IsMain()) break;
    // A chain that ends without a main frame keeps its last comma.
    path += ',';
  }
  return path;
}
