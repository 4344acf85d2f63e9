// GDI text for layout and painting: measuring with the font of a style, and drawing
// into a premultiplied BGRA buffer through a DIB (white text on black gives the
// coverage, which is then blended in the text colour). One memory DC per thread.
#pragma once

#include <cstdint>
#include <string>

#include "geometry.h"

namespace yrq {
namespace page {

struct Surface {
  uint32_t* pixels;  // premultiplied BGRA, top-down rows
  int width;
  int height;
  Rect clip;  // drawing stays inside
};

int TextWidth(const std::wstring& text, int font_size, bool bold);
int LineHeight(int font_size, bool bold);
void PaintText(Surface& s, int x, int y, const std::wstring& text, int font_size, bool bold, Color color);

// Source-over of a straight colour on a rectangle of the surface.
void FillBox(Surface& s, const Rect& r, Color color);

// Frees this thread's device context and fonts; the thread's last text call.
void ReleaseTextThreadState();

}  // namespace page
}  // namespace yrq
