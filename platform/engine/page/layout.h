// Layout, painting and hit testing of one document. Absolutely placed boxes come from
// their inline style; everything else flows as blocks, one under the other.
#pragma once

#include <vector>

#include "dom.h"
#include "style.h"
#include "text_renderer.h"

namespace yrq {
namespace page {

// Lays out the subtree of root (the <html> element) for a viewport; fills every node's
// style, box and lines, and answers the nodes in painting order (normal flow first,
// then positioned boxes, each in document order).
std::vector<Node*> LayoutDocument(Node* root, const std::vector<const StyleSheet*>& sheets, int viewport_width,
                                  int viewport_height);

// Paints the nodes in order, offset by the origin; iframe boxes paint their child
// documents into themselves.
void PaintNodes(const std::vector<Node*>& order, Surface& surface, Node* focused, int origin_x, int origin_y);

// The innermost rendered element under the point, or null.
Node* HitTestNodes(const std::vector<Node*>& order, int x, int y);

}  // namespace page
}  // namespace yrq
