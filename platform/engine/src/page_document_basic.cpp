// The document of a frame until the page model takes over: the page's title and
// its background colour (the body's style background or bgcolor).
#include <cstdlib>

#include "internal.h"
#include "page_document.h"

namespace yrq {

namespace {

// The defaults are opaque white, which is also the canvas paint uses when the page names no
// background.
struct Color {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

std::string lowerAscii(const std::string& s) { return lower(s); }

// Writes c only on success, so a caller can try another source after a failure. Accepts a few
// names, #rgb, #rrggbb and rgb()/rgba() with plain numbers.
bool parseColor(std::string v, Color& c) {
  v = lowerAscii(v);
  size_t b = v.find_first_not_of(" \t\r\n");
  size_t e = v.find_last_not_of(" \t\r\n;");
  if (b == std::string::npos) return false;
  v = v.substr(b, e - b + 1);
  if (v.size() > 11 && v.compare(v.size() - 10, 10, "!important") == 0) v = v.substr(0, v.size() - 10);
  static const struct { const char* name; uint32_t rgb; } kNamed[] = {
      {"white", 0xFFFFFF}, {"black", 0x000000}, {"red", 0xFF0000}, {"green", 0x008000},
      {"lime", 0x00FF00}, {"blue", 0x0000FF}, {"yellow", 0xFFFF00}, {"gray", 0x808080},
      {"grey", 0x808080}, {"silver", 0xC0C0C0}, {"orange", 0xFFA500}, {"purple", 0x800080},
  };
  // The colour channels stay 255 here, but paint multiplies them by the alpha of 0, so nothing of
  // them shows.
  if (v == "transparent") {
    c = Color();
    c.a = 0;
    return true;
  }
  for (auto& n : kNamed)
    if (v == n.name) {
      c.r = (n.rgb >> 16) & 0xFF; c.g = (n.rgb >> 8) & 0xFF; c.b = n.rgb & 0xFF; c.a = 255;
      return true;
    }
  if (v[0] == '#') {
    // The digits end at the first space or semicolon: "#fff !important" arrives here as "#fff "
    // and yields "fff".
    std::string h = v.substr(1, v.find_first_of(" ;") == std::string::npos ? std::string::npos : v.find_first_of(" ;") - 1);
    char* end = nullptr;
    unsigned long x = strtoul(h.c_str(), &end, 16);
    // strtoul stops at the first character that is not a hex digit, so "#12g" is rejected instead
    // of being read as 12.
    if (end != h.c_str() + h.size()) return false;
    if (h.size() == 3) {
      // Multiplying by 17 repeats the digit: for "#f80", 15 * 17 = 255, 8 * 17 = 136 and 0 stays
      // 0, the same as "#ff8800".
      c.r = ((x >> 8) & 0xF) * 17; c.g = ((x >> 4) & 0xF) * 17; c.b = (x & 0xF) * 17; c.a = 255;
      return true;
    }
    if (h.size() == 6) {
      c.r = (x >> 16) & 0xFF; c.g = (x >> 8) & 0xFF; c.b = x & 0xFF; c.a = 255;
      return true;
    }
    return false;
  }
  if (v.compare(0, 4, "rgb(") == 0 || v.compare(0, 5, "rgba(") == 0) {
    size_t open = v.find('(');
    // Alpha starts at 1, so rgb() with three numbers is opaque.
    double parts[4] = {0, 0, 0, 1};
    int n = 0;
    const char* p = v.c_str() + open + 1;
    while (n < 4 && *p && *p != ')') {
      char* end;
      parts[n++] = strtod(p, &end);
      // strtod did not move, so this is no number. A percent sign ends up here too: in "rgb(50%,
      // 0, 0)" the 50 is read, then "%" fails.
      if (end == p) return false;
      p = end;
      while (*p == ' ' || *p == ',') ++p;
    }
    if (n < 3) return false;
    auto clamp = [](double d) { return static_cast<uint8_t>(d < 0 ? 0 : d > 255 ? 255 : d); };
    c.r = clamp(parts[0]); c.g = clamp(parts[1]); c.b = clamp(parts[2]);
    // Alpha is scaled from 0..1 and rounded: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps values
    // above 1 at 255.
    c.a = clamp(parts[3] * 255 + 0.5);
    return true;
  }
  return false;
}

// The value of attribute `name` in a tag's text (quotes optional).
bool attribute(const std::string& tag, const std::string& name, std::string& out) {
  // Searches a lower-case copy but cuts the value from the original, so its case is kept. That
  // needs `name` in lower case and a copy of the same length, because offsets are shared.
  std::string low = lowerAscii(tag);
  size_t pos = 0;
  while ((pos = low.find(name, pos)) != std::string::npos) {
    // Requires white space before the name, so "style" does not match inside "data-style".
    bool startOk = pos > 0 && (low[pos - 1] == ' ' || low[pos - 1] == '\t' || low[pos - 1] == '\n');
    size_t after = pos + name.size();
    while (after < low.size() && low[after] == ' ') ++after;
    if (startOk && after < low.size() && low[after] == '=') {
      ++after;
      while (after < low.size() && low[after] == ' ') ++after;
      char q = after < low.size() ? tag[after] : 0;
      if (q == '"' || q == '\'') {
        size_t end = tag.find(q, after + 1);
        out = tag.substr(after + 1, end == std::string::npos ? std::string::npos : end - after - 1);
      } else {
        size_t end = tag.find_first_of(" \t\n>", after);
        out = tag.substr(after, end == std::string::npos ? std::string::npos : end - after);
      }
      return true;
    }
    pos = after;
  }
  return false;
}

// A background-color anywhere in the style is preferred to background. A value that does not
// parse, such as an image, moves the search on to the next occurrence.
bool backgroundFromStyle(const std::string& style, Color& c) {
  std::string low = lowerAscii(style);
  for (const char* prop : {"background-color", "background"}) {
    size_t pos = 0;
    while ((pos = low.find(prop, pos)) != std::string::npos) {
      size_t colon = pos + strlen(prop);
      while (colon < low.size() && low[colon] == ' ') ++colon;
      if (colon < low.size() && low[colon] == ':') {
        size_t end = low.find(';', colon);
        if (parseColor(style.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1), c))
          return true;
      }
      // Moves past this occurrence so the loop ends. It is also how "background" skips
      // "background-color", where a hyphen follows instead of a colon.
      pos = colon;
    }
  }
  return false;
}

// Decodes in a single pass: i jumps to the semicolon, so the "&" made from "&amp;lt;" is not read
// again and the result is "&lt;". Unknown names are copied as they stand.
std::string decodeEntities(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '&') {
      size_t semi = s.find(';', i);
      // The limit keeps a lone "&" from pairing with a semicolon far along in the title.
      if (semi != std::string::npos && semi - i < 8) {
        std::string ent = s.substr(i + 1, semi - i - 1);
        const char* rep = ent == "amp" ? "&" : ent == "lt" ? "<" : ent == "gt" ? ">" : ent == "quot" ? "\"" : ent == "apos" ? "'" : ent == "nbsp" ? " " : nullptr;
        if (rep) {
          out += rep;
          i = semi;
          continue;
        }
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

class BasicDocument : public PageDocument {
 public:
  BasicDocument(const std::string& mime, const std::string& text) {
    // An empty type is treated as HTML. Other types leave the title empty and no background set.
    if (mime.find("html") == std::string::npos && !mime.empty()) return;
    std::string low = lowerAscii(text);
    size_t t = low.find("<title");
    if (t != std::string::npos) {
      size_t gt = low.find('>', t);
      // If no '>' was found, this search starts at npos and finds nothing either; the check below
      // covers both.
      size_t end = low.find("</title", gt);
      if (gt != std::string::npos && end != std::string::npos) {
        std::string raw = text.substr(gt + 1, end - gt - 1);
        size_t b = raw.find_first_not_of(" \t\r\n"), e = raw.find_last_not_of(" \t\r\n");
        if (b != std::string::npos) title_ = CefString(decodeEntities(raw.substr(b, e - b + 1)));
      }
    }
    // The order matters: body comes last, so its background replaces the one from html, which
    // stands when body gives none.
    for (const char* tagName : {"<html", "<body"}) {
      size_t pos = low.find(tagName);
      if (pos == std::string::npos) continue;
      size_t gt = low.find('>', pos);
      std::string tag = text.substr(pos, gt == std::string::npos ? std::string::npos : gt - pos);
      std::string v;
      Color c;
      // The style comes first; bgcolor is tried when there is no style or it yields no colour.
      if ((attribute(tag, "style", v) && backgroundFromStyle(v, c)) ||
          (attribute(tag, "bgcolor", v) && parseColor(v, c))) {
        background_ = c;
        has_background_ = true;
      }
    }
  }

  CefString title() override { return title_; }

  // With no background a transparent view stays at the zeros the caller put in, and an opaque one
  // is filled with white.
  void paint(uint8_t* px, int width, int height, bool transparent) override {
    Color c;
    if (has_background_)
      c = background_;
    else if (transparent)
      return;  // nothing painted: stays transparent
    uint8_t a = c.a;
    // Premultiplies each channel by alpha. Half-transparent red (255, 0, 0, 128) becomes (128, 0,
    // 0), and on an opaque view the white below adds 255 - 128 = 127 to each, giving (255, 127,
    // 127). A premultiplied channel is at most a, so the sum cannot pass 255.
    uint8_t b = static_cast<uint8_t>(c.b * a / 255), g = static_cast<uint8_t>(c.g * a / 255),
            r = static_cast<uint8_t>(c.r * a / 255);
    if (!transparent && a != 255) {
      // Over the white canvas.
      b = static_cast<uint8_t>(b + (255 - a));
      g = static_cast<uint8_t>(g + (255 - a));
      r = static_cast<uint8_t>(r + (255 - a));
      a = 255;
    }
    // Widened before multiplying, so the pixel count is not computed in int.
    size_t n = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < n; ++i) {
      px[i * 4 + 0] = b;
      px[i * 4 + 1] = g;
      px[i * 4 + 2] = r;
      px[i * 4 + 3] = a;
    }
  }

 private:
  CefString title_;
  Color background_;
  bool has_background_ = false;
};

}  // namespace

// The body's bytes are copied as text, and the document keeps just what its constructor extracts.
// Input, script and attribute calls fall to the do-nothing defaults of PageDocument.
std::unique_ptr<PageDocument> createPageDocument(PageFrame*, const CefString&, const std::string& mime,
                                                 const std::vector<uint8_t>& body) {
  return std::unique_ptr<PageDocument>(
      new BasicDocument(mime, std::string(body.begin(), body.end())));
}

}  // namespace yrq
