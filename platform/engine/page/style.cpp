#include "style.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "dom.h"

namespace yrq {
namespace page {
namespace {

// Blank input makes b meet e, so the result is empty rather than an underflowed length.
std::wstring Trim(const std::wstring& s) {
  size_t b = 0, e = s.size();
  while (b < e && iswspace(s[b])) ++b;
  while (e > b && iswspace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Takes its argument by value and changes that copy, so the caller's string keeps its case.
std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

// "12px", "12", "-3px": whole pixels. Percentages and other units are not supported.
bool ParseLength(const std::wstring& v, int* out) {
  // *out is written only on success, so a caller's earlier value survives a bad length.
  std::wstring t = Lower(Trim(v));
  // The size test keeps a bare "px" whole; it then fails as a number instead of turning into an
  // empty string.
  if (t.size() > 2 && t.compare(t.size() - 2, 2, L"px") == 0) t.resize(t.size() - 2);
  if (t.empty()) return false;
  wchar_t* end = nullptr;
  double d = wcstod(t.c_str(), &end);
  // The number must use up the whole text: "12px" has become "12" and passes, while "50%" or "2em"
  // stops at the unit and is refused. Fractions are then rounded, so "1.5px" gives 2 and "-1.5px"
  // gives -2.
  if (end == t.c_str() || *end != 0) return false;
  *out = static_cast<int>(std::lround(d));
  return true;
}

// Knows lower-case digits only, so the text has to go through Lower first, as ParseColor does. -1
// marks a character that isn't a hex digit.
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

struct NamedColor {
  const wchar_t* name;
  Color color;
};
const NamedColor kNamedColors[] = {
    {L"black", {0, 0, 0, 255}},        {L"white", {255, 255, 255, 255}}, {L"red", {255, 0, 0, 255}},
    {L"green", {0, 128, 0, 255}},      {L"lime", {0, 255, 0, 255}},      {L"blue", {0, 0, 255, 255}},
    {L"yellow", {255, 255, 0, 255}},   {L"gray", {128, 128, 128, 255}},  {L"grey", {128, 128, 128, 255}},
    {L"silver", {192, 192, 192, 255}}, {L"navy", {0, 0, 128, 255}},      {L"orange", {255, 165, 0, 255}},
    {L"purple", {128, 0, 128, 255}},   {L"transparent", {0, 0, 0, 0}},
};

}  // namespace

// Tries the hex form, then rgb()/rgba(), then the name table, and answers false with *out
// untouched when none fits. ApplyDeclaration relies on that: a bad colour leaves the previous one
// in place, and a border word that isn't a colour can simply be passed over.
bool ParseColor(const std::wstring& text, Color* out) {
  std::wstring t = Lower(Trim(text));
  if (t.empty()) return false;
  if (t[0] == L'#') {
    std::vector<int> d;
    // Digits are gathered first and their count picks the form, so one bad character refuses the
    // colour before anything is written.
    for (size_t i = 1; i < t.size(); ++i) {
      int h = HexDigit(t[i]);
      if (h < 0) return false;
      d.push_back(h);
    }
    // A short digit stands for itself doubled, and d * 16 + d is d * 17: "#ccc" has digits of 12,
    // giving 204 per channel, the same as "#cccccc" with 12 * 16 + 12.
    if (d.size() == 3) {
      *out = {uint8_t(d[0] * 17), uint8_t(d[1] * 17), uint8_t(d[2] * 17), 255};
      return true;
    }
    if (d.size() == 6) {
      *out = {uint8_t(d[0] * 16 + d[1]), uint8_t(d[2] * 16 + d[3]), uint8_t(d[4] * 16 + d[5]), 255};
      return true;
    }
    // Only three or six digits are accepted; other lengths, such as "#12345", are refused.
    return false;
  }
  if (t.compare(0, 4, L"rgb(") == 0 || t.compare(0, 5, L"rgba(") == 0) {
    size_t open = t.find(L'('), close = t.find(L')');
    if (close == std::wstring::npos) return false;
    std::wstring inner = t.substr(open + 1, close - open - 1);
    std::vector<double> parts;
    size_t start = 0;
    // The bound is <= so that a trailing comma still yields one last, empty part. "rgb(1,2,3,)"
    // then fails in the number test below instead of passing as three values, and "rgb()" fails
    // the same way.
    while (start <= inner.size()) {
      size_t comma = inner.find(L',', start);
      std::wstring part = Trim(inner.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
      wchar_t* end = nullptr;
      double d = wcstod(part.c_str(), &end);
      if (end == part.c_str()) return false;
      // A percentage is scaled to the 0 to 255 range of the channels: 20% becomes 51.
      if (*end == L'%') d = d * 2.55;
      parts.push_back(d);
      if (comma == std::wstring::npos) break;
      start = comma + 1;
    }
    if (parts.size() < 3 || parts.size() > 4) return false;
    // Clamping comes before the cast, since uint8_t would wrap: 300 becomes 255 and -5 becomes 0,
    // not 44 and 251.
    auto clamp = [](double v) { return uint8_t(std::lround(std::min(255.0, std::max(0.0, v)))); };
    // Alpha is written on a 0 to 1 scale, unlike the other channels, and defaults to opaque. 0.5
    // gives 127.5, which rounds to 128.
    double alpha = parts.size() == 4 ? std::min(1.0, std::max(0.0, parts[3])) : 1.0;
    *out = {clamp(parts[0]), clamp(parts[1]), clamp(parts[2]), uint8_t(std::lround(alpha * 255))};
    return true;
  }
  for (const auto& named : kNamedColors) {
    if (t == named.name) {
      *out = named.color;
      return true;
    }
  }
  return false;
}

// Splits "name: value; ..." into pairs in source order. Duplicates are kept, because applying the
// pairs in that order lets the later one win. Names are lower-cased here, while values keep their
// case until ApplyDeclaration. A piece without a colon or without a name is skipped and the rest
// still counts.
Declarations ParseDeclarations(const std::wstring& text) {
  Declarations out;
  size_t start = 0;
  while (start < text.size()) {
    size_t semi = text.find(L';', start);
    std::wstring decl = text.substr(start, semi == std::wstring::npos ? std::wstring::npos : semi - start);
    // The first colon divides the pair, so further colons stay part of the value.
    size_t colon = decl.find(L':');
    if (colon != std::wstring::npos) {
      std::wstring name = Lower(Trim(decl.substr(0, colon)));
      std::wstring value = Trim(decl.substr(colon + 1));
      // The mark is cut off so that the value still parses: "red !important" is stored as "red".
      // It isn't recorded, so it adds no weight to the declaration.
      size_t bang = value.find(L"!important");
      if (bang != std::wstring::npos) value = Trim(value.substr(0, bang));
      if (!name.empty()) out.emplace_back(name, value);
    }
    if (semi == std::wstring::npos) break;
    start = semi + 1;
  }
  return out;
}

void ApplyDeclaration(ComputedStyle* s, const std::wstring& name, const std::wstring& raw) {
  std::wstring v = Lower(Trim(raw));
  int n = 0;
  if (name == L"display") {
    if (v == L"none")
      s->display = Display::None;
    else if (v == L"inline" || v == L"inline-block")
      s->display = Display::Inline;
    else
      s->display = Display::Block;
  } else if (name == L"position") {
    if (v == L"absolute")
      s->position = Position::Absolute;
    else if (v == L"fixed")
      s->position = Position::Fixed;
    else if (v == L"relative")
      s->position = Position::Relative;
    else
      s->position = Position::Static;
  } else if (name == L"left") {
    s->has_left = ParseLength(v, &n);
    if (s->has_left) s->left = n;
  } else if (name == L"top") {
    s->has_top = ParseLength(v, &n);
    if (s->has_top) s->top = n;
  } else if (name == L"width") {
    s->has_width = ParseLength(v, &n) && n >= 0;
    if (s->has_width) s->width = n;
  } else if (name == L"height") {
    s->has_height = ParseLength(v, &n) && n >= 0;
    if (s->has_height) s->height = n;
  } else if (name == L"margin") {
    if (ParseLength(v, &n)) s->margin = n;
  } else if (name == L"padding") {
    if (ParseLength(v, &n) && n >= 0) s->padding = n;
  } else if (name == L"border" || name == L"border-width") {
    // "1px solid #ccc": the first length is the width, a colour anywhere is the colour.
    if (v == L"none" || v == L"0") {
      s->border = 0;
      return;
    }
    size_t start = 0;
    while (start < v.size()) {
      size_t sp = v.find(L' ', start);
      std::wstring word = v.substr(start, sp == std::wstring::npos ? std::wstring::npos : sp - start);
      Color c;
      if (ParseLength(word, &n))
        s->border = std::max(0, n);
      else if (ParseColor(word, &c))
        s->border_color = c;
      if (sp == std::wstring::npos) break;
      start = sp + 1;
    }
  } else if (name == L"background" || name == L"background-color") {
    Color c;
    if (ParseColor(v, &c))
      s->background = c;
    else if (v == L"none")
      s->background = Color{};
  } else if (name == L"color") {
    Color c;
    if (ParseColor(v, &c)) s->color = c;
  } else if (name == L"cursor") {
    s->cursor = v;
  } else if (name == L"font-size") {
    if (ParseLength(v, &n) && n > 0) s->font_size = n;
  } else if (name == L"font-weight") {
    s->bold = v == L"bold" || v == L"700" || v == L"800" || v == L"900";
  } else if (name == L"visibility") {
    s->visible = v != L"hidden";
  }
}

void StyleSheet::Parse(const std::wstring& text) {
  // Comments out first, then "selectors { declarations }" blocks; at-rules are skipped.
  std::wstring t;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'/' && i + 1 < text.size() && text[i + 1] == L'*') {
      size_t end = text.find(L"*/", i + 2);
      if (end == std::wstring::npos) break;
      i = end + 1;
      continue;
    }
    t += text[i];
  }
  size_t pos = 0;
  while (pos < t.size()) {
    size_t open = t.find(L'{', pos);
    if (open == std::wstring::npos) break;
    size_t close = t.find(L'}', open);
    if (close == std::wstring::npos) close = t.size();
    std::wstring selectors = Trim(t.substr(pos, open - pos));
    Declarations decls = ParseDeclarations(t.substr(open + 1, close - open - 1));
    pos = close + 1;
    if (selectors.empty() || selectors[0] == L'@') continue;
    size_t start = 0;
    while (start <= selectors.size()) {
      size_t comma = selectors.find(L',', start);
      std::wstring sel =
          Trim(selectors.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
      size_t space = sel.find_last_of(L" >");
      if (space != std::wstring::npos) sel = sel.substr(space + 1);
      if (!sel.empty()) {
        Rule rule;
        rule.order = rules_.size();
        rule.declarations = decls;
        size_t i = 0;
        auto word = [&]() {
          size_t b = i;
          while (i < sel.size() && sel[i] != L'.' && sel[i] != L'#' && sel[i] != L':') ++i;
          return Lower(sel.substr(b, i - b));
        };
        bool ok = true;
        if (sel[0] != L'.' && sel[0] != L'#') {
          rule.tag = word();
          if (rule.tag == L"*")
            rule.tag.clear();
          else if (!rule.tag.empty())
            rule.specificity += 1;
        }
        while (i < sel.size()) {
          wchar_t kind = sel[i++];
          std::wstring name = word();
          if (kind == L'#') {
            rule.id = name;
            rule.specificity += 100;
          } else if (kind == L'.') {
            rule.classes.push_back(name);
            rule.specificity += 10;
          } else {
            ok = false;  // pseudo classes never match here
          }
        }
        if (ok) rules_.push_back(std::move(rule));
      }
      if (comma == std::wstring::npos) break;
      start = comma + 1;
    }
  }
}

// Appends to *out without clearing it, so ComputeStyle can gather several sheets into one list.
// The pointers lead into rules_, so they must be used before this sheet is parsed into again or
// destroyed.
void StyleSheet::Collect(const Node& element, std::vector<const Declarations*>* out) const {
  std::vector<const Rule*> matched;
  // Rule ids and classes were lower-cased in Parse, so the attributes need the same for the
  // comparison to work. The tag is compared as it stands and must already be lower case.
  std::wstring id = Lower(element.GetAttribute(L"id"));
  // Spaces around the list and around the name sought make whole names match: " btn big " contains
  // " btn ", but not " bt ".
  std::wstring cls = L" " + Lower(element.GetAttribute(L"class")) + L" ";
  for (const Rule& r : rules_) {
    if (!r.tag.empty() && r.tag != element.tag()) continue;
    if (!r.id.empty() && r.id != id) continue;
    bool all = true;
    for (const auto& c : r.classes) {
      // One class not found rules the element out, so ".a.b" needs both.
      if (cls.find(L" " + c + L" ") == std::wstring::npos) all = false;
    }
    if (all) matched.push_back(&r);
  }
  // Ascending, because later declarations overwrite earlier ones. With "p" at 1 and ".a" at 10 the
  // class is applied last and wins wherever it stands in the sheet; equal specificity falls back
  // to source order.
  std::stable_sort(matched.begin(), matched.end(), [](const Rule* a, const Rule* b) {
    return a->specificity != b->specificity ? a->specificity < b->specificity : a->order < b->order;
  });
  for (const Rule* r : matched) out->push_back(&r->declarations);
}

ComputedStyle ComputeStyle(const Node& element, const ComputedStyle* parent,
                           const std::vector<const StyleSheet*>& sheets) {
  ComputedStyle s;
  if (parent) {
    s.color = parent->color;
    s.font_size = parent->font_size;
    s.bold = parent->bold;
    s.cursor = parent->cursor;
    s.visible = parent->visible;
  }
  const std::wstring& tag = element.tag();
  static const wchar_t* const kHidden[] = {L"head", L"script", L"style", L"title", L"link", L"meta"};
  for (const wchar_t* h : kHidden) {
    if (tag == h) s.display = Display::None;
  }
  static const wchar_t* const kInline[] = {L"a",     L"span", L"b",     L"i",      L"em",       L"strong",
                                           L"label", L"img",  L"input", L"button", L"textarea", L"select"};
  for (const wchar_t* h : kInline) {
    if (tag == h) s.display = Display::Inline;
  }
  if (tag == L"body") s.margin = 8;
  if (tag == L"b" || tag == L"strong" || tag == L"h1" || tag == L"h2" || tag == L"h3") s.bold = true;
  if (tag == L"h1") s.font_size = 32;
  if (tag == L"h2") s.font_size = 24;
  if (tag == L"a") {
    s.color = Color{0, 0, 238, 255};
    s.cursor = L"pointer";
  }
  if (tag == L"input" || tag == L"textarea" || tag == L"button") {
    s.border = 1;
    s.padding = 2;
    s.font_size = 13;
    s.color = Color{0, 0, 0, 255};
    s.background = tag == L"button" ? Color{239, 239, 239, 255} : Color{255, 255, 255, 255};
    if (tag != L"button") s.cursor = L"text";
  }
  if (tag == L"input") {
    std::wstring type = Lower(element.GetAttribute(L"type"));
    if (type == L"hidden") s.display = Display::None;
  }
  std::vector<const Declarations*> decls;
  for (const StyleSheet* sheet : sheets) sheet->Collect(element, &decls);
  for (const Declarations* d : decls) {
    for (const auto& kv : *d) ApplyDeclaration(&s, kv.first, kv.second);
  }
  if (element.HasAttribute(L"style")) {
    for (const auto& kv : ParseDeclarations(element.GetAttribute(L"style"))) ApplyDeclaration(&s, kv.first, kv.second);
  }
  if (element.HasAttribute(L"hidden")) s.display = Display::None;
  return s;
}

}  // namespace page
}  // namespace yrq
