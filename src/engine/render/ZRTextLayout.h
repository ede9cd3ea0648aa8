// Text set in one font with pango: measured on one line, and drawn word-wrapped into a cairo image surface.
//
// Fonts come from fontconfig. A name that is an installed family is used as it is. Otherwise a style after the
// last "-" (the device's "Family-Style" font names: "Helvetica-Bold", "Georgia-Italic") selects bold, italic or
// oblique, and the family before it goes to fontconfig, whose aliases and defaults stand in for fonts the machine
// lacks (with fonts-dejavu-core: serif families become DejaVu Serif, monospaced ones DejaVu Sans Mono, anything
// else, unknown names included, DejaVu Sans, the system font).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Texture2D.h"
#include "ZRCairoSurface.h"

class ZRTextLayout {
 public:
  // `pixelSize` is the font's size in pixels (positive and finite). Invalid UTF-8 in `text` shows as U+FFFD.
  ZRTextLayout(const std::string& text, const std::string& fontName, double pixelSize);
  ~ZRTextLayout();
  ZRTextLayout(const ZRTextLayout&) = delete;
  ZRTextLayout& operator=(const ZRTextLayout&) = delete;

  // The text's size in whole pixels (rounded up) when set on a single line, its line breaks left out.
  void measureLine(uint32_t* width, uint32_t* height) const;
  // A width × height ARGB32 surface with the text drawn in white from its top-left corner, wrapped at word
  // (else character) boundaries to the width and aligned within it; null when cairo cannot make the surface.
  // Sides are at most the largest texture side (so the width in pango units fits an int). With `maxLines` above
  // 0 the text stops after that many lines, the last ending in an ellipsis when some is left out.
  ZRSurfacePtr render(uint32_t width, uint32_t height, Texture2D::TextAlignment alignment, int maxLines = 0) const;
  // The height in whole pixels (rounded up) of the text as render() sets it in `width` pixels.
  uint32_t wrappedHeight(uint32_t width, int maxLines = 0) const;

  // The face fontconfig picks for `fontName` (as pango describes it, size left out): what the name stands for.
  static std::string resolvedFontName(const std::string& fontName);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};
