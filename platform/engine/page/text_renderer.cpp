/*
 * Measures text and paints boxes and text into a surface of 32-bit premultiplied pixels, using GDI
 * only for metrics and glyph shapes. Measuring and painting share one device context and font
 * cache per thread, made on first use, so both see the same fonts. PaintText sizes a temporary
 * bitmap with TextWidth and LineHeight, draws white text on it and reads the brightness as
 * coverage for Blend. A thread that has used these functions must call ReleaseTextThreadState
 * itself to free its objects.
 */
#include "text_renderer.h"

#include <windows.h>

#include <algorithm>
#include <map>
#include <utility>

namespace yrq {
namespace page {
namespace {

const wchar_t kFontFace[] = L"Tahoma";

// Renderer-thread GDI objects; freed with the thread.
class ThreadGdi {
 public:
  ThreadGdi() : dc_(CreateCompatibleDC(nullptr)) {}
  ~ThreadGdi() {
    // GDI cannot properly delete a font that is still selected, which is why each user of the
    // context puts the old object back.
    for (auto& f : fonts_) DeleteObject(f.second);
    if (dc_) DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  HFONT Font(int size, bool bold) {
    auto key = std::make_pair(size, bold);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // The negative height asks for a character height of size pixels; a positive one would mean
    // the whole cell, including internal leading.
    HFONT f = CreateFontW(-size, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, kFontFace);
    fonts_[key] = f;
    return f;
  }

 private:
  HDC dc_;
  std::map<std::pair<int, bool>, HFONT> fonts_;
};

// Only the pointer is thread_local (see v8_context.cpp); ReleaseTextThreadState frees it.
ThreadGdi*& GdiSlot() {
  thread_local ThreadGdi* gdi = nullptr;
  return gdi;
}
ThreadGdi& Gdi() {
  // A reference to the slot, so the assignment below is kept for the thread's next call.
  ThreadGdi*& slot = GdiSlot();
  if (!slot) slot = new ThreadGdi;
  return *slot;
}

inline uint32_t Blend(uint32_t dst, uint32_t sb, uint32_t sg, uint32_t sr, uint32_t sa) {
  // Premultiplied source over premultiplied destination.
  uint32_t inv = 255 - sa;
  uint32_t db = dst & 0xFF, dg = (dst >> 8) & 0xFF, dr = (dst >> 16) & 0xFF, da = dst >> 24;
  // Adding 127 rounds to the nearest value. With sb 0, sa 128 and a destination of 255, this gives
  // (255 * 127 + 127) / 255 = 127.
  db = sb + (db * inv + 127) / 255;
  dg = sg + (dg * inv + 127) / 255;
  dr = sr + (dr * inv + 127) / 255;
  da = sa + (da * inv + 127) / 255;
  return db | (dg << 8) | (dr << 16) | (da << 24);
}

Rect Intersect(const Rect& a, const Rect& b) {
  int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
  // Rectangles that do not meet give a size of zero, never a negative one, so the pixel loops
  // simply do not run.
  return Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace

int TextWidth(const std::wstring& text, int font_size, bool bold) {
  if (text.empty()) return 0;
  ThreadGdi& g = Gdi();
  HGDIOBJ old = SelectObject(g.dc(), g.Font(font_size, bold));
  SIZE sz{};
  GetTextExtentPoint32W(g.dc(), text.c_str(), static_cast<int>(text.size()), &sz);
  SelectObject(g.dc(), old);
  return sz.cx;
}

int LineHeight(int font_size, bool bold) {
  ThreadGdi& g = Gdi();
  HGDIOBJ old = SelectObject(g.dc(), g.Font(font_size, bold));
  TEXTMETRICW tm{};
  GetTextMetricsW(g.dc(), &tm);
  SelectObject(g.dc(), old);
  // Never less than the font size, so lines keep a height even if the metrics stay zero.
  return std::max<int>(tm.tmHeight + tm.tmExternalLeading, font_size);
}

void FillBox(Surface& s, const Rect& r, Color c) {
  if (c.a == 0) return;
  // Clipping to the surface as well as to the clip keeps every write inside the pixel buffer.
  Rect area = Intersect(Intersect(r, s.clip), Rect{0, 0, s.width, s.height});
  // Blend expects premultiplied channels: 200 at alpha 128 becomes 100.
  uint32_t sa = c.a, sr = (c.r * sa + 127) / 255, sg = (c.g * sa + 127) / 255, sb = (c.b * sa + 127) / 255;
  for (int y = area.y; y < area.y + area.height; ++y) {
    uint32_t* row = s.pixels + static_cast<size_t>(y) * s.width;
    for (int x = area.x; x < area.x + area.width; ++x) row[x] = Blend(row[x], sb, sg, sr, sa);
  }
}

void PaintText(Surface& s, int x, int y, const std::wstring& text, int font_size, bool bold, Color c) {
  if (text.empty() || c.a == 0) return;
  int w = TextWidth(text, font_size, bold), h = LineHeight(font_size, bold);
  Rect area = Intersect(Intersect(Rect{x, y, w, h}, s.clip), Rect{0, 0, s.width, s.height});
  if (area.IsEmpty()) return;
  ThreadGdi& g = Gdi();
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = w;
  // A negative height makes the bitmap top-down, so its row 0 is the top row, as on the surface.
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(g.dc(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib || !bits) return;
  HGDIOBJ old_bitmap = SelectObject(g.dc(), dib);
  HGDIOBJ old_font = SelectObject(g.dc(), g.Font(font_size, bold));
  SetBkMode(g.dc(), TRANSPARENT);
  // New bitmap memory is zeroed, so white text leaves each pixel's brightness equal to its glyph
  // coverage.
  SetTextColor(g.dc(), RGB(255, 255, 255));
  TextOutW(g.dc(), 0, 0, text.c_str(), static_cast<int>(text.size()));
  // GDI may batch drawing calls; the bits must not be read before they are flushed.
  GdiFlush();
  const uint32_t* src = static_cast<const uint32_t*>(bits);
  for (int yy = area.y; yy < area.y + area.height; ++yy) {
    uint32_t* row = s.pixels + static_cast<size_t>(yy) * s.width;
    // Offsets count from the text's origin, not from the clipped area: text at y -3 starts reading
    // at bitmap row 3.
    const uint32_t* srow = src + static_cast<size_t>(yy - y) * w;
    for (int xx = area.x; xx < area.x + area.width; ++xx) {
      uint32_t p = srow[xx - x];
      uint32_t cov = std::max({p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF});
      if (!cov) continue;
      // Coverage scales the colour's alpha: 128 of each gives 64.
      uint32_t sa = (cov * c.a + 127) / 255;
      row[xx] = Blend(row[xx], (c.b * sa + 127) / 255, (c.g * sa + 127) / 255, (c.r * sa + 127) / 255, sa);
    }
  }
  SelectObject(g.dc(), old_font);
  // The bitmap has to leave the context before it can be deleted.
  SelectObject(g.dc(), old_bitmap);
  DeleteObject(dib);
}

void ReleaseTextThreadState() {
  ThreadGdi* gdi = GdiSlot();
  // The slot is emptied first, so later text calls on this thread build a new state.
  GdiSlot() = nullptr;
  delete gdi;
}

}  // namespace page
}  // namespace yrq
