#include "html_parser.h"

#include <cwctype>
#include <vector>

namespace yrq {
namespace page {
namespace {

const wchar_t* const kVoid[] = {L"area",  L"base", L"br",   L"col",   L"embed",  L"hr",    L"img",
                                L"input", L"link", L"meta", L"param", L"source", L"track", L"wbr"};
// Tags inside these elements are plain characters up to the matching end tag. Entities are decoded
// in textarea and title, but not in script and style.
const wchar_t* const kRawText[] = {L"script", L"style", L"textarea", L"title"};
// Before the body opens these go into the head; once it is open they stay where they are written.
const wchar_t* const kHeadOnly[] = {L"title", L"meta", L"link", L"style", L"script", L"base"};

bool In(const std::wstring& tag, const wchar_t* const* list, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (tag == list[i]) return true;
  }
  return false;
}
template <size_t N>
bool In(const std::wstring& tag, const wchar_t* const (&list)[N]) {
  return In(tag, list, N);
}

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

// A code point as UTF-16, with a surrogate pair above the basic plane.
void AppendCodePoint(std::wstring* out, unsigned long cp) {
  if (cp >= 0x10000) {
    // U+1F600 becomes 0xF600 here; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    cp -= 0x10000;
    *out += static_cast<wchar_t>(0xD800 + (cp >> 10));
    *out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
  } else {
    *out += static_cast<wchar_t>(cp);
  }
}

struct Tag {
  std::wstring name;
  bool end = false;
  bool self_closing = false;
  std::vector<std::pair<std::wstring, std::wstring>> attrs;
};

class TreeBuilder {
 public:
  // In a fragment the parent is the first open element and in_body_ is set from the start, so
  // Body() never makes a head or body there; body_ stays null.
  TreeBuilder(Node* root, const NodeFactory& make, bool fragment) : root_(root), make_(make) {
    if (fragment) {
      stack_.push_back(root);
      in_body_ = true;
    }
  }

  void Run(const std::wstring& s) {
    size_t i = 0;
    std::wstring text;
    while (i < s.size()) {
      if (s[i] != L'<') {
        text += s[i++];
        continue;
      }
      if (s.compare(i, 4, L"<!--") == 0) {
        // Pending text is flushed first, so a comment splits the text around it into two nodes. An
        // unclosed comment swallows the rest of the input.
        Text(text);
        size_t end = s.find(L"-->", i + 4);
        i = end == std::wstring::npos ? s.size() : end + 3;
        continue;
      }
      if (i + 1 < s.size() && (s[i + 1] == L'!' || s[i + 1] == L'?')) {
        Text(text);
        size_t end = s.find(L'>', i);
        i = end == std::wstring::npos ? s.size() : end + 1;
        continue;
      }
      bool end_tag = i + 1 < s.size() && s[i + 1] == L'/';
      size_t name_at = i + (end_tag ? 2 : 1);
      if (name_at >= s.size() || !iswalpha(s[name_at])) {
        text += s[i++];  // a lone '<' is text
        continue;
      }
      Text(text);
      Tag tag;
      tag.end = end_tag;
      i = ReadTag(s, name_at, &tag);
      if (tag.end) {
        End(tag.name);
        continue;
      }
      Start(tag);
      if (In(tag.name, kRawText) && !tag.self_closing) {
        // Raw text up to the matching end tag, case-insensitively.
        std::wstring lower = Lower(s.substr(i));
        // Lowering changes each character in place, so an offset found in the lowered copy also
        // holds in s, counted from i.
        size_t end = lower.find(L"</" + tag.name);
        std::wstring raw = s.substr(i, end == std::wstring::npos ? std::wstring::npos : end);
        bool decode = tag.name == L"textarea" || tag.name == L"title";
        if (!raw.empty()) {
          Node* t = Append(MakeText(decode ? DecodeEntities(raw) : raw));
          t->source_line = LineAt(s, i);
        }
        // Closes the element even when its end tag is missing; the raw text then ran to the end of
        // the input.
        End(tag.name);
        if (end == std::wstring::npos) {
          i = s.size();
        } else {
          size_t close = s.find(L'>', i + end);
          i = close == std::wstring::npos ? s.size() : close + 1;
        }
      }
    }
    Text(text);
  }

  void Finish() { Body(); }

 private:
  // Reads a name and attributes from i and returns the position after the '>', or the end of the
  // input when the tag is not closed.
  size_t ReadTag(const std::wstring& s, size_t i, Tag* tag) {
    size_t b = i;
    while (i < s.size() && !iswspace(s[i]) && s[i] != L'>' && s[i] != L'/') ++i;
    tag->name = Lower(s.substr(b, i - b));
    while (i < s.size()) {
      while (i < s.size() && iswspace(s[i])) ++i;
      if (i >= s.size()) break;
      if (s[i] == L'>') return i + 1;
      if (s[i] == L'/') {
        tag->self_closing = true;
        ++i;
        continue;
      }
      size_t nb = i;
      while (i < s.size() && !iswspace(s[i]) && s[i] != L'>' && s[i] != L'=' && s[i] != L'/') ++i;
      // Nothing was read, as with a '=' that has no name before it. Without the step forward the
      // loop would never end.
      if (i == nb) {
        ++i;  // stray character
        continue;
      }
      std::wstring name = Lower(s.substr(nb, i - nb));
      std::wstring value;
      // Looks past spaces with a second index, so that "checked" in "checked name=x" stays without
      // a value, while "a = b" still gets one.
      size_t j = i;
      while (j < s.size() && iswspace(s[j])) ++j;
      if (j < s.size() && s[j] == L'=') {
        i = j + 1;
        while (i < s.size() && iswspace(s[i])) ++i;
        if (i < s.size() && (s[i] == L'"' || s[i] == L'\'')) {
          wchar_t q = s[i++];
          size_t e = s.find(q, i);
          // A missing closing quote takes the rest of the input as the value.
          if (e == std::wstring::npos) e = s.size();
          value = s.substr(i, e - i);
          i = e < s.size() ? e + 1 : e;
        } else {
          // An unquoted value may hold slashes: in "<a href=/x/>" the value is "/x/" and the tag
          // does not count as self-closing.
          size_t vb = i;
          while (i < s.size() && !iswspace(s[i]) && s[i] != L'>') ++i;
          value = s.substr(vb, i - vb);
        }
      }
      // The first of several attributes with the same name wins.
      bool seen = false;
      for (const auto& a : tag->attrs) seen = seen || a.first == name;
      if (!seen) tag->attrs.emplace_back(name, DecodeEntities(value));
    }
    return i;
  }

  // Counts on from the last position asked for instead of from the start, so positions must not go
  // backwards. Lines start at 1.
  int LineAt(const std::wstring& s, size_t pos) {
    for (; line_pos_ < pos && line_pos_ < s.size(); ++line_pos_) {
      if (s[line_pos_] == L'\n') ++line_;
    }
    return line_;
  }

  std::unique_ptr<Node> MakeText(const std::wstring& t) {
    auto n = make_(Node::Kind::Text);
    n->set_text(t);
    return n;
  }

  // An element open in the head comes before the stack. An empty stack falls back to the root.
  Node* Current() {
    if (head_open_) return head_open_;
    return stack_.empty() ? root_ : stack_.back();
  }

  Node* Append(std::unique_ptr<Node> n) { return Current()->AppendChild(std::move(n)); }

  void Text(std::wstring& text) {
    if (text.empty()) return;
    bool blank = true;
    for (wchar_t c : text) blank = blank && iswspace(c);
    // Blank text before the body, such as line breaks between head elements, is dropped; otherwise
    // it would open the body too early.
    if (!in_body_ && blank) {
      text.clear();
      return;
    }
    Body();
    Append(MakeText(DecodeEntities(text)));
    text.clear();
  }

  Node* Head() {
    if (!head_) {
      auto h = make_(Node::Kind::Element);
      h->set_tag(L"head");
      head_ = root_->AppendChild(std::move(h));
    }
    return head_;
  }

  // Opens <body> the first time content needs it.
  void Body() {
    if (in_body_) return;
    // The head is made first, so that it always comes before the body among the root's children.
    Head();
    auto b = make_(Node::Kind::Element);
    b->set_tag(L"body");
    body_ = root_->AppendChild(std::move(b));
    stack_.assign(1, body_);
    in_body_ = true;
  }

  // Attributes already set stay: a second body tag can add attributes but not change earlier ones.
  void Merge(Node* into, const Tag& tag) {
    for (const auto& a : tag.attrs) {
      if (!into->HasAttribute(a.first)) into->SetAttribute(a.first, a.second);
    }
  }

  void Start(const Tag& tag) {
    if (tag.name == L"html") {
      Merge(root_, tag);
      return;
    }
    if (tag.name == L"head") {
      if (!in_body_) Head();
      return;
    }
    if (tag.name == L"body") {
      Body();
      Merge(body_ ? body_ : Current(), tag);
      return;
    }
    auto n = make_(Node::Kind::Element);
    n->set_tag(tag.name);
    for (const auto& a : tag.attrs) n->SetAttribute(a.first, a.second);
    if (n->Is(L"input") || n->Is(L"textarea")) n->set_value(n->GetAttribute(L"value"));
    Node* parent;
    if (!in_body_ && !head_open_ && In(tag.name, kHeadOnly)) {
      parent = Head();
    } else {
      Body();
      parent = Current();
    }
    Node* added = parent->AppendChild(std::move(n));
    if (!In(tag.name, kVoid) && !(tag.self_closing && !In(tag.name, kRawText))) {
      if (parent == head_)
        head_open_ = added;
      else
        stack_.push_back(added);
    }
  }

  void End(const std::wstring& name) {
    if (head_open_ && head_open_->tag() == name) {
      if (head_open_->Is(L"textarea")) head_open_->set_value(head_open_->TextContent());
      head_open_ = nullptr;
      return;
    }
    // Searches from the innermost element out. With a body, index 0 is never popped, so content
    // after its end tag still lands in it. With body, b and i open, the end tag of b is found at 1
    // and the resize closes i as well. An end tag without a match changes nothing.
    for (size_t k = stack_.size(); k-- > (in_body_ && body_ ? 1u : 0u);) {
      if (stack_[k]->tag() == name) {
        if (stack_[k]->Is(L"textarea")) stack_[k]->set_value(stack_[k]->TextContent());
        stack_.resize(k);
        return;
      }
    }
  }

  Node* root_;
  const NodeFactory& make_;
  std::vector<Node*> stack_;
  Node* head_ = nullptr;
  Node* head_open_ = nullptr;
  Node* body_ = nullptr;
  bool in_body_ = false;
  size_t line_pos_ = 0;
  int line_ = 1;
};

}  // namespace

std::wstring DecodeEntities(const std::wstring& t) {
  if (t.find(L'&') == std::wstring::npos) return t;
  static const struct {
    const wchar_t* name;
    wchar_t ch;
  } kNamed[] = {{L"amp", L'&'},   {L"lt", L'<'},   {L"gt", L'>'},  {L"quot", L'"'},
                {L"apos", L'\''}, {L"nbsp", 0xA0}, {L"copy", 0xA9}};
  std::wstring out;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] != L'&') {
      out += t[i];
      continue;
    }
    size_t semi = t.find(L';', i);
    if (semi == std::wstring::npos || semi - i > 10) {
      out += t[i];
      continue;
    }
    std::wstring ent = t.substr(i + 1, semi - i - 1);
    bool done = false;
    if (!ent.empty() && ent[0] == L'#') {
      unsigned long code = 0;
      wchar_t* end = nullptr;
      if (ent.size() > 1 && (ent[1] == L'x' || ent[1] == L'X'))
        code = wcstoul(ent.c_str() + 2, &end, 16);
      else
        code = wcstoul(ent.c_str() + 1, &end, 10);
      if (end && *end == 0 && code > 0 && code <= 0x10FFFF) {
        AppendCodePoint(&out, code);
        done = true;
      }
    } else {
      for (const auto& n : kNamed) {
        if (ent == n.name) {
          out += n.ch;
          done = true;
        }
      }
    }
    if (done)
      i = semi;
    else
      out += t[i];
  }
  return out;
}

void ParseDocument(const std::wstring& html, Node* root, const NodeFactory& make) {
  TreeBuilder b(root, make, false);
  b.Run(html);
  b.Finish();
}

void ParseFragment(const std::wstring& html, Node* parent, const NodeFactory& make) {
  TreeBuilder b(parent, make, true);
  b.Run(html);
}

std::wstring DecodeUtf8(const std::string& s) {
  std::wstring out;
  size_t i = 0;
  if (s.size() >= 3 && (unsigned char)s[0] == 0xEF && (unsigned char)s[1] == 0xBB && (unsigned char)s[2] == 0xBF) i = 3;
  while (i < s.size()) {
    unsigned char c = s[i];
    unsigned long cp;
    int extra;
    if (c < 0x80) {
      cp = c;
      extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      extra = 3;
    } else {
      out += 0xFFFD;
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= s.size() || ((unsigned char)s[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      // Each following byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
      cp = (cp << 6) | ((unsigned char)s[i + k] & 0x3F);
    }
    // Skips only the lead byte, so the bytes after it are looked at again: E2 82 41 gives two
    // U+FFFD and then "A".
    if (!ok) {
      out += 0xFFFD;
      ++i;
      continue;
    }
    i += extra + 1;
    AppendCodePoint(&out, cp);
  }
  return out;
}

std::string EncodeUtf8(const std::wstring& w) {
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) {
    unsigned long cp = static_cast<unsigned short>(w[i]);
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < w.size()) {
      unsigned long lo = static_cast<unsigned short>(w[i + 1]);
      if (lo >= 0xDC00 && lo < 0xE000) {
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
        // step then passes over the low half.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        ++i;
      }
    }
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace page
}  // namespace yrq
