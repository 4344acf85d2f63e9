// Page markup of any bytes: parsing, entities, style sheets, inline style and
// address resolution must neither crash nor read out of bounds.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dom.h"
#include "html_parser.h"
#include "style.h"
#include "url_util.h"

using namespace yrq::page;

namespace {

// Styles each element against its parent's computed style, as layout does, and tries its
// attributes as addresses and a colour. Results are dropped: only a crash or a bad read counts.
void Walk(Node* n, const ComputedStyle* parent, const std::vector<const StyleSheet*>& sheets) {
  if (!n->IsElement()) return;
  ComputedStyle s = ComputeStyle(*n, parent, sheets);
  ResolveUrl(L"http://h.test/a/b/c.html?q#f", n->GetAttribute(L"href"));
  ResolveUrl(L"file:///C:/x/y.html", n->GetAttribute(L"src"));
  Color c;
  ParseColor(n->GetAttribute(L"color"), &c);
  for (const auto& child : n->children()) Walk(child.get(), &s, sheets);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  // The same text serves as document, style sheet, fragment and address, so one input reaches all
  // of these parsers.
  std::wstring text = DecodeUtf8(bytes);
  EncodeUtf8(text);
  // Ids start at 1 because the root and the fragment's parent, made by hand, use 0.
  int next = 1;
  auto make = [&next](Node::Kind k) { return std::make_unique<Node>(k, next++); };
  Node root(Node::Kind::Element, 0);
  root.set_tag(L"html");
  ParseDocument(text, &root, make);
  StyleSheet sheet;
  sheet.Parse(text);
  std::vector<const StyleSheet*> sheets{&sheet};
  Walk(&root, nullptr, sheets);
  Node frag(Node::Kind::Element, 0);
  frag.set_tag(L"div");
  ParseFragment(text, &frag, make);
  // The input is tried once as the base and once as the relative address.
  ResolveUrl(text, L"../x");
  ResolveUrl(L"http://h.test/", text);
  return 0;
}
