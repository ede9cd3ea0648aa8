/*
 * Draws a button in layers: background, image stretched over its bounds, a highlight tint while
 * pressed, then the title label. Touches drive the highlight, and a touch that ends inside the
 * bounds runs the action through press().
 */
#include "ZROverlayButton.h"

#include "ZROverlayPainter.h"

namespace zroverlay {

Button::Button(const Rect& frame, const std::string& title, std::function<void()> action)
    : View(frame), m_title(std::make_shared<Label>(bounds(), title)), m_action(std::move(action)) {
  setTakesTouches(true);
  m_title->setAlignment(TextAlignment::Center);
  m_title->setTextColor(kTintColor);
}

Button::~Button() = default;

void Button::setEnabled(bool enabled) {
  m_enabled = enabled;
  // Disabling clears the highlight so the button does not stay darkened.
  if (!enabled) m_highlighted = false;
}

void Button::press() {
  if (!m_enabled || !m_action) return;
  // The action may take the button away (dismissing its screen): it lives until the action returns.
  auto keep = shared_from_this();
  // The action is copied first, so it runs intact even if it replaces the button's action with
  // setAction.
  auto action = m_action;
  action();
}

void Button::layout() { m_title->setFrame(bounds()); }

void Button::draw(Painter& painter) const {
  View::draw(painter);
  if (m_image) {
    if (const Texture* texture = m_image->texture(painter)) {
      painter.drawTexture(*texture, bounds(), Color::white(), cornerRadius());
    }
  }
  if (m_highlighted) painter.fill(bounds(), m_highlightColor, cornerRadius());
  m_title->draw(painter);
}

void Button::touch(TouchPhase phase, Point local) {
  bool inside = bounds().contains(local);
  switch (phase) {
    case TouchPhase::Began:
    case TouchPhase::Moved:
      // Dragging off the button clears the highlight and dragging back on restores it; a disabled
      // button never lights up.
      m_highlighted = m_enabled && inside;
      break;
    case TouchPhase::Ended:
      m_highlighted = false;
      // Only an end inside the bounds presses, and press() still checks enabled.
      if (inside) press();
      break;
    case TouchPhase::Cancelled:
      m_highlighted = false;
      break;
  }
}

}  // namespace zroverlay
