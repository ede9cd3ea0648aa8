// The activity indicator: a wheel of twelve spokes fading round the circle, filling the largest square centred
// in its frame, turning once a second while it animates. Hidden while stopped unless told otherwise.
#pragma once

#include <memory>

#include "ZROverlayView.h"

namespace zroverlay {

class Texture;

class ActivityIndicator : public View {
 public:
  // 20 × 20 points is the small wheel, 37 × 37 the large one.
  explicit ActivityIndicator(const Rect& frame = {}, const Color& color = Color::white());
  ~ActivityIndicator() override;

  const Color& color() const { return m_color; }
  void setColor(const Color& color) { m_color = color; }
  void setHidesWhenStopped(bool hides);

  // Shows the indicator and starts the turning (an animation, so it moves with the overlay's frame clock).
  void startAnimating();
  // Stops the turning; hides the indicator when it hides while stopped.
  void stopAnimating();
  bool isAnimating() const { return m_animating; }

  void draw(Painter& painter) const override;

 private:
  Color m_color;
  bool m_hidesWhenStopped = true;
  bool m_animating = false;
  // The wheel in white, drawn for one pixel size.
  mutable std::shared_ptr<Texture> m_wheel;
  mutable int m_wheelPixels = 0;
};

}  // namespace zroverlay
