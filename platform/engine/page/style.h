// Inline style and the small style-sheet subset: position, size, colours, cursor,
// display, margin, padding, font size.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "geometry.h"

namespace yrq {
namespace page {

class Node;

enum class Display { Block, Inline, None };
enum class Position { Static, Relative, Absolute, Fixed };

struct ComputedStyle {
  Display display = Display::Block;
  Position position = Position::Static;
  bool has_left = false, has_top = false, has_width = false, has_height = false;
  int left = 0, top = 0, width = 0, height = 0;
  int margin = 0, padding = 0, border = 0;
  Color border_color{118, 118, 118, 255};
  Color background;  // transparent unless set
  Color color{0, 0, 0, 255};
  int font_size = 16;
  bool bold = false;
  std::wstring cursor;  // empty: inherit / auto
  bool visible = true;
};

// Declarations of one style text, in source order, names lower-case.
using Declarations = std::vector<std::pair<std::wstring, std::wstring>>;
Declarations ParseDeclarations(const std::wstring& text);

// Applies one declaration; unknown names and bad values are ignored.
void ApplyDeclaration(ComputedStyle* style, const std::wstring& name, const std::wstring& value);

// Colour keywords, #rgb, #rrggbb, rgb() and rgba() with alpha 0..1.
bool ParseColor(const std::wstring& text, Color* out);

// A linked or inline style sheet: rules with simple selectors (tag, #id, .class,
// tag.class, *, comma lists; descendant selectors match on the last compound).
class StyleSheet {
 public:
  void Parse(const std::wstring& text);
  // Appends the declarations that match the element, weakest first.
  void Collect(const Node& element, std::vector<const Declarations*>* out) const;
  bool empty() const { return rules_.empty(); }

 private:
  struct Rule {
    std::wstring tag, id;
    std::vector<std::wstring> classes;
    int specificity = 0;
    size_t order = 0;
    Declarations declarations;
  };
  std::vector<Rule> rules_;
};

// The element's style: defaults of its tag, sheet rules, then its own style attribute;
// colour, font and cursor inherit from the parent's computed style.
ComputedStyle ComputeStyle(const Node& element, const ComputedStyle* parent,
                           const std::vector<const StyleSheet*>& sheets);

}  // namespace page
}  // namespace yrq
