/*
 * Lays text out with ZRTextLayout and keeps the rendered pixels as one texture. Setters that
 * change the layout (text, font, alignment, lines) drop the texture through changed(). Colour and
 * shadow are applied as tints when drawing, so they keep it. draw() rebuilds the texture when the
 * overlay, scale or pixel width differs from what it was made for, and centres it vertically on
 * whole pixels.
 */
#include "ZROverlayLabel.h"

#include <algorithm>
#include <cmath>

#include "Texture2D.h"
#include "ZROverlayPainter.h"
#include "ZRTextLayout.h"

namespace zroverlay {

namespace {

Texture2D::TextAlignment layoutAlignment(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Left:
      return Texture2D::AlignLeft;
    case TextAlignment::Right:
      return Texture2D::AlignRight;
    // Center and any other value end up centred.
    default:
      return Texture2D::AlignCenter;
  }
}

// Measuring needs no texture, only pango's int units.
constexpr uint32_t kLargestMeasure = 1u << 16;

// A side in whole pixels, from 1 to `largest`.
uint32_t pixelSide(float points, float scale, uint32_t largest) {
  double pixels = std::round(static_cast<double>(points) * scale);
  // 100.4 points at scale 2 give 201 pixels; zero, negative and NaN give 1.
  if (!(pixels >= 1.0)) return 1;  // NaN too
  return static_cast<uint32_t>(std::min(pixels, static_cast<double>(largest)));
}

}  // namespace

Label::Label(const Rect& frame, const std::string& text) : View(frame), m_text(text) {}

Label::~Label() = default;

void Label::setText(const std::string& text) {
  // The same text keeps the existing texture.
  if (text == m_text) return;
  m_text = text;
  changed();
}

void Label::setFont(const std::string& name, float size) {
  m_fontName = name;
  // A size of zero or below becomes 1.
  m_fontSize = size > 0.0f ? size : 1.0f;
  changed();
}

void Label::setAlignment(TextAlignment alignment) {
  m_alignment = alignment;
  changed();
}

void Label::setLines(int lines) {
  m_lines = std::max(lines, 0);
  changed();
}

void Label::setShadow(const Color& color, Point offset) {
  m_shadowColor = color;
  m_shadowOffset = offset;
}

float Label::heightForWidth(float width) const {
  if (m_text.empty()) return 0.0f;
  ZRTextLayout layout(m_text, m_fontName, m_fontSize);
  // Scale 1 here, so pixels are points and the font is laid out at its point size.
  return static_cast<float>(layout.wrappedHeight(pixelSide(width, 1.0f, kLargestMeasure), m_lines));
}

Size Label::lineSize() const {
  uint32_t width = 0, height = 0;
  ZRTextLayout(m_text, m_fontName, m_fontSize).measureLine(&width, &height);
  return {static_cast<float>(width), static_cast<float>(height)};
}

void Label::draw(Painter& painter) const {
  View::draw(painter);
  if (m_text.empty() || frame().width <= 0.0f || frame().height <= 0.0f) return;
  float scale = painter.scale();
  uint32_t wanted = pixelSide(frame().width, scale, kLargestMeasure);
  // The unclamped width is what is stored and compared, so a texture clamped to the GL limit is
  // not rebuilt every frame.
  if (!painter.owns(m_texture) || m_textureScale != scale || m_texturePixelWidth != static_cast<int>(wanted)) {
    uint32_t largest = Texture2D::largestTextureSide();
    uint32_t width = std::min(wanted, largest);
    ZRTextLayout layout(m_text, m_fontName, m_fontSize * scale);
    // The texture is only as tall as the wrapped text needs, cut to the frame's height in pixels.
    uint32_t height = std::min(layout.wrappedHeight(width, m_lines), pixelSide(frame().height, scale, largest));
    auto surface = layout.render(width, height, layoutAlignment(m_alignment), m_lines);
    m_texture = surface ? painter.makeTexture(surface.get()) : nullptr;
    m_textureScale = scale;
    m_texturePixelWidth = static_cast<int>(wanted);
  }
  if (!m_texture) return;
  // Converted back to points, so the box spans the text's height centred in the frame.
  float textHeight = static_cast<float>(m_texture->pixelHeight()) / scale;
  Rect box = painter.alignToPixels({0.0f, (frame().height - textHeight) * 0.5f, frame().width, textHeight});
  if (!m_shadowColor.isClear()) {
    Rect shadow{box.x + m_shadowOffset.x, box.y + m_shadowOffset.y, box.width, box.height};
    painter.drawTexture(*m_texture, shadow, m_shadowColor);
  }
  painter.drawTexture(*m_texture, box, m_textColor);
}

}  // namespace zroverlay
