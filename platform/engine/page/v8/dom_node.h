// CefDOMNode over a page-model node, for the length of a callback (renderer thread),
// as the engine's own nodes are.
#pragma once

#include "dom.h"
#include "yrq_dom.h"

namespace yrq {
namespace v8 {

CefRefPtr<CefDOMNode> MakeDOMNode(page::Node* node);

}  // namespace v8
}  // namespace yrq
