// A label: text in one font, colour and alignment, wrapped to the label's width over at most `lines` lines (the
// last ending in an ellipsis when the text does not fit) and centred vertically in its frame. The text is set
// with pango and cairo into a texture made once and kept until the text, its look, the label's width or the
// screen's scale changes.
#pragma once

#include <memory>
#include <string>

#include "ZROverlayView.h"

namespace zroverlay {

class Texture;

enum class TextAlignment { Left, Center, Right };

// Font names go to fontconfig: a family that is not installed falls back to one that is (DejaVu Sans for sans
// families and unknown names), and a "-Bold" or "-Italic" after the family picks that face.
inline constexpr const char* kSystemFont = "Sans";
inline constexpr const char* kBoldSystemFont = "Sans-Bold";

class Label : public View {
 public:
  explicit Label(const Rect& frame = {}, const std::string& text = "");
  ~Label() override;

  const std::string& text() const { return m_text; }
  void setText(const std::string& text);
  const std::string& fontName() const { return m_fontName; }
  float fontSize() const { return m_fontSize; }  // points; 17 by default
  void setFont(const std::string& name, float size);
  const Color& textColor() const { return m_textColor; }  // black by default
  void setTextColor(const Color& color) { m_textColor = color; }
  TextAlignment alignment() const { return m_alignment; }  // left by default
  void setAlignment(TextAlignment alignment);
  int lines() const { return m_lines; }  // 1 by default; 0 for as many as the text needs
  void setLines(int lines);
  // A copy of the text in `color` drawn `offset` points away, under it (clear by default: none).
  void setShadow(const Color& color, Point offset);

  // The height in points the text needs when set in `width` points (within `lines`).
  float heightForWidth(float width) const;
  // The width and height in points of the text on one line.
  Size lineSize() const;

  void draw(Painter& painter) const override;

 private:
  void changed() { m_texture.reset(); }

  std::string m_text;
  std::string m_fontName = kSystemFont;
  float m_fontSize = 17.0f;
  Color m_textColor = Color::black();
  TextAlignment m_alignment = TextAlignment::Left;
  int m_lines = 1;
  Color m_shadowColor;
  Point m_shadowOffset;
  // The texture and what it was made for.
  mutable std::shared_ptr<Texture> m_texture;
  mutable int m_texturePixelWidth = 0;
  mutable float m_textureScale = 0.0f;
};

}  // namespace zroverlay
