// The gloss over an icon: a vertical gradient from white at 0.6 to white at 0.05 over a rounded rectangle that
// reaches above the icon, so only its lower part, the highlight over the icon's upper half, falls on the icon.
// The view fills the icon's button and draws that part, clipped to the button's rounded corners.
#pragma once

#include <memory>

#include "ZROverlayPainter.h"
#include "ZROverlayView.h"

namespace zrcrosspromo {

class ZRIconGlossView : public zroverlay::View {
 public:
  static constexpr float kCornerRadius = 20.0f;

  // `gloss`: the gradient's rectangle in the button's coordinates; `buttonRadius`: the button's corners.
  ZRIconGlossView(const zroverlay::Rect& gloss, float buttonRadius) : m_gloss(gloss), m_buttonRadius(buttonRadius) {}

  const zroverlay::Rect& gloss() const { return m_gloss; }
  void setGloss(const zroverlay::Rect& gloss);

  void draw(zroverlay::Painter& painter) const override;

 private:
  zroverlay::Rect m_gloss;
  float m_buttonRadius;
  mutable std::shared_ptr<zroverlay::Texture> m_texture;
  mutable int m_texturePixelWidth = 0;
  mutable int m_texturePixelHeight = 0;
};

}  // namespace zrcrosspromo
