#include "layout.h"

#include <algorithm>
#include <cwctype>
#include <deque>

#include "document.h"

namespace yrq {
namespace page {
namespace {

// Sizes for elements whose style sets none. Border and padding are added for input and textarea,
// while an iframe's size already includes them.
const int kInputWidth = 150, kInputHeight = 17;
const int kTextAreaWidth = 180, kTextAreaHeight = 36;
const int kFrameWidth = 300, kFrameHeight = 150;

// Drops leading space but keeps one trailing space: "  a  b " gives "a b ". A no-break space is
// not merged with others and comes out as a plain space.
std::wstring Collapse(const std::wstring& t) {
  std::wstring out;
  bool space = false;
  for (wchar_t c : t) {
    if (iswspace(c) && c != 0xA0) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += L' ';
    space = false;
    out += c == 0xA0 ? L' ' : c;
  }
  if (space && !out.empty()) out += L' ';
  return out;
}

// Greedy word wrap into lines of at most width pixels (a long word keeps its line).
std::vector<std::wstring> Wrap(const std::wstring& text, int width, int size, bool bold) {
  std::vector<std::wstring> lines;
  std::wstring line;
  size_t i = 0;
  while (i < text.size()) {
    size_t sp = text.find(L' ', i);
    std::wstring word = text.substr(i, sp == std::wstring::npos ? std::wstring::npos : sp - i + 1);
    i = sp == std::wstring::npos ? text.size() : sp + 1;
    std::wstring candidate = line + word;
    // A word carries its trailing space, which counts towards the width. The check for an empty
    // line lets a word wider than the limit stand alone instead of producing an empty line first.
    if (!line.empty() && TextWidth(candidate, size, bold) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Clears the whole subtree, because nodes keep their boxes and lines from an earlier layout.
void MarkHidden(Node* n) {
  n->rendered = false;
  n->box = Rect{};
  n->lines.clear();
  for (const auto& c : n->children()) MarkHidden(c.get());
}

class Layouter {
 public:
  Layouter(const std::vector<const StyleSheet*>& sheets, int vw, int vh) : sheets_(sheets), viewport_{0, 0, vw, vh} {}

  // Answers the height the node takes in its parent's flow.
  int Element(Node* n, const ComputedStyle* parent, int x, int y, int avail, const Rect& cb) {
    n->style = ComputeStyle(*n, parent, sheets_);
    const ComputedStyle& s = n->style;
    n->lines.clear();
    if (s.display == Display::None) {
      MarkHidden(n);
      return 0;
    }
    n->rendered = true;
    bool positioned = s.position == Position::Absolute || s.position == Position::Fixed;
    const Rect& block = s.position == Position::Fixed ? viewport_ : cb;
    int inset = s.border + s.padding;
    int bx = x + s.margin, by = y + s.margin;
    if (positioned) {
      bx = (s.has_left ? block.x + s.left : x) + s.margin;
      by = (s.has_top ? block.y + s.top : y) + s.margin;
    } else if (s.position == Position::Relative) {
      bx += s.has_left ? s.left : 0;
      by += s.has_top ? s.top : 0;
    }
    int width;
    if (s.has_width) {
      width = s.width + 2 * inset;
    } else if (n->Is(L"input") || n->Is(L"select")) {
      width = kInputWidth + 2 * inset;
    } else if (n->Is(L"textarea")) {
      width = kTextAreaWidth + 2 * inset;
    } else if (n->Is(L"iframe")) {
      width = AttrLength(n, L"width", kFrameWidth);
    } else if (n->Is(L"img")) {
      width = AttrLength(n, L"width", 0);
    } else if (s.display == Display::Inline || positioned) {
      width = std::min(std::max(0, avail - 2 * s.margin),
                       TextWidth(Collapse(n->TextContent()), s.font_size, s.bold) + 2 * inset);
      if (positioned && !s.has_width && n->children().size() > 0 && !HasOnlyText(n))
        width = std::max(0, avail - 2 * s.margin);
    } else {
      width = std::max(0, avail - 2 * s.margin);
    }
    int content_x = bx + inset, content_w = std::max(0, width - 2 * inset);
    int cy = by + inset;
    Rect child_cb = s.position != Position::Static ? Rect{bx, by, width, 0} : cb;
    bool leaf = n->Is(L"input") || n->Is(L"textarea") || n->Is(L"iframe") || n->Is(L"img") || n->Is(L"select");
    if (!leaf) {
      // The positioned children see this box's final height only after the flow.
      std::vector<Node*> positioned_children;
      for (const auto& c : n->children()) {
        Node* child = c.get();
        if (child->IsText()) {
          cy += Text(child, s, content_x, cy, content_w);
          continue;
        }
        ComputedStyle peek = ComputeStyle(*child, &s, sheets_);
        if (peek.display != Display::None &&
            (peek.position == Position::Absolute || peek.position == Position::Fixed)) {
          positioned_children.push_back(child);
          child->box = Rect{content_x, cy, 0, 0};  // static position
          continue;
        }
        cy += Element(child, &s, content_x, cy, content_w, child_cb);
      }
      int height = s.has_height ? s.height + 2 * inset : cy - by + inset;
      n->box = Rect{bx, by, width, height};
      if (s.position != Position::Static) child_cb.height = height;
      for (Node* child : positioned_children) {
        Element(child, &s, child->box.x, child->box.y, content_w, child_cb);
      }
    } else {
      int height;
      if (s.has_height)
        height = s.height + 2 * inset;
      else if (n->Is(L"textarea"))
        height = kTextAreaHeight + 2 * inset;
      else if (n->Is(L"iframe"))
        height = AttrLength(n, L"height", kFrameHeight);
      else if (n->Is(L"img"))
        height = AttrLength(n, L"height", 0);
      else
        height = std::max(kInputHeight, LineHeight(s.font_size, s.bold)) + 2 * inset;
      n->box = Rect{bx, by, width, height};
      for (const auto& c : n->children()) MarkHidden(c.get());
    }
    return positioned ? 0 : n->box.height + 2 * s.margin;
  }

 private:
  static bool HasOnlyText(const Node* n) {
    for (const auto& c : n->children()) {
      if (!c->IsText()) return false;
    }
    return true;
  }

  static int AttrLength(const Node* n, const wchar_t* name, int fallback) {
    std::wstring v = n->GetAttribute(name);
    if (v.empty()) return fallback;
    // Reads leading digits only: "50%" gives 50 and "abc" gives 0, while a negative number gives
    // the fallback.
    int value = _wtoi(v.c_str());
    return value >= 0 ? value : fallback;
  }

  int Text(Node* t, const ComputedStyle& s, int x, int y, int width) {
    t->style = s;
    t->lines.clear();
    std::wstring text = Collapse(t->text());
    bool blank = true;
    for (wchar_t c : text) blank = blank && c == L' ';
    // Blank text between elements takes no height and is left out of painting.
    if (blank) {
      t->rendered = false;
      t->box = Rect{x, y, 0, 0};
      return 0;
    }
    t->rendered = true;
    int lh = LineHeight(s.font_size, s.bold);
    int cy = y, widest = 0;
    for (auto& line : Wrap(text, width, s.font_size, s.bold)) {
      int w = TextWidth(line, s.font_size, s.bold);
      widest = std::max(widest, w);
      t->lines.emplace_back(Rect{x, cy, w, lh}, line);
      cy += lh;
    }
    t->box = Rect{x, y, widest, cy - y};
    return cy - y;
  }

  const std::vector<const StyleSheet*>& sheets_;
  Rect viewport_;
};

bool IsPositioned(const Node* n) {
  return n->IsElement() && (n->style.position == Position::Absolute || n->style.position == Position::Fixed);
}

// Lists a parent before its children and puts positioned nodes off until later. top lets such a
// node through when its own turn comes.
void Collect(Node* n, bool top, std::vector<Node*>* out, std::deque<Node*>* later) {
  if (!n->rendered) return;
  if (!top && IsPositioned(n)) {
    later->push_back(n);
    return;
  }
  out->push_back(n);
  for (const auto& c : n->children()) Collect(c.get(), false, out, later);
}

}  // namespace

std::vector<Node*> LayoutDocument(Node* root, const std::vector<const StyleSheet*>& sheets, int vw, int vh) {
  Layouter l(sheets, vw, vh);
  Rect viewport{0, 0, vw, vh};
  l.Element(root, nullptr, 0, 0, vw, viewport);
  // The root fills at least the viewport, as the canvas does.
  root->box.width = std::max(root->box.width, vw);
  root->box.height = std::max(root->box.height, vh);
  std::vector<Node*> order;
  std::deque<Node*> later;
  Collect(root, true, &order, &later);
  // Positioned nodes found on the way join the end of the queue. If A holds C and B follows A, all
  // three positioned, the order is A, B, C.
  while (!later.empty()) {
    Node* n = later.front();
    later.pop_front();
    Collect(n, true, &order, &later);
  }
  return order;
}

void PaintNodes(const std::vector<Node*>& order, Surface& s, Node* focused, int ox, int oy) {
  for (Node* n : order) {
    const ComputedStyle& st = n->style;
    // Tested for each node alone, so a visible child of an invisible parent is still painted.
    if (!st.visible) continue;
    if (n->IsText()) {
      for (const auto& line : n->lines) {
        PaintText(s, line.first.x + ox, line.first.y + oy, line.second, st.font_size, st.bold, st.color);
      }
      continue;
    }
    Rect b{n->box.x + ox, n->box.y + oy, n->box.width, n->box.height};
    if (n->paints_background) FillBox(s, b, st.background);
    if (st.border > 0) {
      // Focus changes only the border's colour, so an editable element without a border shows no
      // sign of it.
      Color bc = n == focused && n->IsEditable() ? Color{0, 95, 204, 255} : st.border_color;
      int w = st.border;
      FillBox(s, Rect{b.x, b.y, b.width, w}, bc);
      FillBox(s, Rect{b.x, b.y + b.height - w, b.width, w}, bc);
      // The side bars leave out the top and bottom rows, so each corner is filled once.
      FillBox(s, Rect{b.x, b.y + w, w, b.height - 2 * w}, bc);
      FillBox(s, Rect{b.x + b.width - w, b.y + w, w, b.height - 2 * w}, bc);
    }
    int inset = st.border + st.padding;
    if (n->Is(L"input") || n->Is(L"textarea")) {
      std::wstring v = n->value();
      std::wstring type = n->GetAttribute(L"type");
      // One bullet per character, so the length still shows.
      if (type == L"password") v.assign(v.size(), 0x2022);
      Rect old = s.clip;
      s.clip = Rect{b.x + inset, b.y + inset, b.width - 2 * inset, b.height - 2 * inset};
      PaintText(s, b.x + inset, b.y + inset, v, st.font_size, st.bold, st.color);
      // Later nodes paint on the same surface and need the earlier clip back.
      s.clip = old;
    } else if (n->Is(L"iframe") && n->child_document) {
      Rect old = s.clip;
      Rect inner{b.x + inset, b.y + inset, b.width - 2 * inset, b.height - 2 * inset};
      s.clip = inner;
      n->child_document->PaintInto(s, inner.x, inner.y, inner.width, inner.height);
      s.clip = old;
    }
  }
}

Node* HitTestNodes(const std::vector<Node*>& order, int x, int y) {
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    Node* n = *it;
    if (!n->style.visible) continue;
    if (n->IsText()) {
      for (const auto& line : n->lines) {
        // Text is hit by its lines, not its whole box, and answers with its parent element. A
        // point right of a short line falls through to what lies beneath.
        if (line.first.Contains(x, y)) return n->parent();
      }
      continue;
    }
    if (n->box.Contains(x, y)) return n;
  }
  return nullptr;
}

}  // namespace page
}  // namespace yrq
