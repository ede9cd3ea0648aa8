/*
 * Edits a byte string with a byte-offset caret and draws it as wrapped text through a cached
 * texture. Every edit (setText, insertText, setMarkedText, a handled key, setFont) goes through
 * changed(), which drops the texture so that the next draw lays the text out again. draw also
 * rebuilds it when the painter's scale or the pixel width changes, or when the texture belongs to
 * another painter. Caret moves and Backspace step by UTF-8 characters checked with GLib, falling
 * back to one byte where the bytes are not a well-formed character.
 */
#include "ZROverlayTextView.h"

#include <glib.h>

#include <algorithm>
#include <cmath>

#include "Texture2D.h"
#include "ZROverlayButton.h"
#include "ZROverlayLabel.h"
#include "ZROverlayPainter.h"
#include "ZRTextLayout.h"

namespace zroverlay {

namespace {

constexpr float kMargin = 8.0f;
constexpr float kCaretWidth = 2.0f;

// The length of the well-formed character starting at `at`, or 0 when the bytes there are not one.
size_t characterLength(const std::string& text, size_t at) {
  const gssize left = static_cast<gssize>(text.size() - at);
  // A NUL byte counts as no character, so the caret steps over it one byte at a time.
  if (left <= 0 || text[at] == '\0') return 0;
  if (g_utf8_get_char_validated(text.data() + at, left) >= 0x110000) return 0;  // (gunichar)-1 and -2
  // The validation above guarantees that every byte of the sequence whose length g_utf8_skip reads
  // from the lead byte is present.
  return static_cast<size_t>(g_utf8_skip[static_cast<unsigned char>(text[at])]);
}

size_t nextBoundary(const std::string& text, size_t at) {
  if (at >= text.size()) return text.size();
  // The floor of 1 makes a stray byte advance the caret by exactly one.
  return at + std::max<size_t>(characterLength(text, at), 1);
}

size_t previousBoundary(const std::string& text, size_t at) {
  // Tries the 2-, 3- and 4-byte characters that would end at `at`. For example, with "é" (C3 A9)
  // and at = 2, length 2 finds a two-byte character at 0. Otherwise the caret steps back one byte,
  // and at 0 it stays at 0.
  for (size_t length = 2; length <= 4 && length <= at; ++length) {
    if (characterLength(text, at - length) == length) return at - length;
  }
  return at > 0 ? at - 1 : 0;
}

}  // namespace

TextView::TextView(const Rect& frame) : View(frame), m_fontName(kSystemFont) {}

TextView::~TextView() = default;

void TextView::setText(const std::string& text) {
  m_text = text;
  m_caret = m_text.size();
  m_marked.clear();
  changed();
}

void TextView::insertText(const std::string& text) {
  m_text.insert(m_caret, text);
  m_caret += text.size();
  m_marked.clear();
  changed();
}

void TextView::setMarkedText(const std::string& text) {
  m_marked = text;
  changed();
}

void TextView::pressKey(EditKey key) {
  switch (key) {
    case EditKey::Backspace: {
      const size_t start = previousBoundary(m_text, m_caret);
      m_text.erase(start, m_caret - start);
      m_caret = start;
      break;
    }
    case EditKey::Left:
      m_caret = previousBoundary(m_text, m_caret);
      break;
    case EditKey::Right:
      m_caret = nextBoundary(m_text, m_caret);
      break;
    case EditKey::Return:
      // With a return action set, no line break is inserted and changed() is not called.
      if (m_returnAction) return m_returnAction();
      insertText("\n");
      break;
    case EditKey::Escape:
      // Escape never edits, so the texture is kept.
      if (m_escapeAction) m_escapeAction();
      return;
  }
  changed();
}

void TextView::setFont(const std::string& name, float size) {
  m_fontName = name;
  // A size of 0 or less, or NaN, becomes 1 point.
  m_fontSize = size > 0.0f ? size : 1.0f;
  changed();
}

void TextView::draw(Painter& painter) const {
  View::draw(painter);
  // Inset by the margin on each side: a 100×40 frame gives 84×24 at (8, 8). If either side is
  // under a point, only the background is drawn.
  const Rect inner{kMargin, kMargin, frame().width - 2 * kMargin, frame().height - 2 * kMargin};
  if (inner.width < 1.0f || inner.height < 1.0f) return;
  const float scale = painter.scale();
  const uint32_t largest = Texture2D::largestTextureSide();
  // For example, 84 points at scale 2 give 168 pixels, kept between 1 and the largest texture
  // side.
  const auto pixelWidth = static_cast<uint32_t>(std::clamp(std::round(inner.width * scale), 1.0f,
                                                           static_cast<float>(largest)));
  if (!m_textureMade || (m_texture && !painter.owns(m_texture)) || m_textureScale != scale ||
      m_texturePixelWidth != static_cast<int>(pixelWidth)) {
    // Drawn as valid UTF-8, the composition at the caret; the caret after it.
    const std::string before = ZRTextLayout::validUtf8(m_text.substr(0, m_caret)) + m_marked;
    const std::string shown = before + ZRTextLayout::validUtf8(m_text.substr(m_caret));
    ZRTextLayout layout(shown, m_fontName, m_fontSize * scale);
    // Lines past the inner height are cut off at the bottom.
    const auto pixelHeight = std::min(layout.wrappedHeight(pixelWidth),
                                      static_cast<uint32_t>(std::max(1.0f, std::floor(inner.height * scale))));
    // An empty text makes no texture, but the caret is still placed.
    auto surface = shown.empty() ? nullptr : layout.render(pixelWidth, pixelHeight, Texture2D::AlignLeft);
    m_texture = surface ? painter.makeTexture(surface.get()) : nullptr;
    int x = 0, y = 0, height = 0;
    // The offset is the end of the composition, so the caret follows the marked text.
    layout.caretPosition(pixelWidth, before.size(), &x, &y, &height);
    const float top = std::min(static_cast<float>(y) / scale, inner.height);
    // The caret is clamped back into the inner rectangle in points, so it never crosses the right
    // or bottom edge.
    m_caretRect = {std::min(static_cast<float>(x) / scale, inner.width - kCaretWidth), top, kCaretWidth,
                   std::min(static_cast<float>(height) / scale, inner.height - top)};
    m_textureMade = true;
    m_textureScale = scale;
    m_texturePixelWidth = static_cast<int>(pixelWidth);
  }
  if (m_texture) {
    const Rect box{inner.x, inner.y, static_cast<float>(m_texture->pixelWidth()) / scale,
                   static_cast<float>(m_texture->pixelHeight()) / scale};
    painter.drawTexture(*m_texture, painter.alignToPixels(box), m_textColor);
  }
  painter.fill({inner.x + m_caretRect.x, inner.y + m_caretRect.y, m_caretRect.width, m_caretRect.height},
               kTintColor);
}

}  // namespace zroverlay
