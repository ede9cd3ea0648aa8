// A button: a title (a centred label filling the button) over an optional image and the background, and an
// action run when a touch that began on the button ends on it, or when Overlay::pressControl names its title.
// While pressed it is darkened by its highlight colour.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ZROverlayImage.h"
#include "ZROverlayLabel.h"

namespace zroverlay {

class Button : public View {
 public:
  explicit Button(const Rect& frame = {}, const std::string& title = "", std::function<void()> action = {});
  ~Button() override;

  const std::string& title() const { return m_title->text(); }
  void setTitle(const std::string& title) { m_title->setText(title); }
  // The title's look (font, colour, shadow); its frame follows the button's. Blue system font of 17 points.
  Label& titleLabel() { return *m_title; }
  const std::shared_ptr<Image>& image() const { return m_image; }
  void setImage(std::shared_ptr<Image> image) { m_image = std::move(image); }  // stretched over the button
  void setAction(std::function<void()> action) { m_action = std::move(action); }
  // A disabled button takes touches but does nothing, and pressControl passes it by.
  bool enabled() const { return m_enabled; }
  void setEnabled(bool enabled);
  void setHighlightColor(const Color& color) { m_highlightColor = color; }  // black at 0.15 by default
  bool highlighted() const { return m_highlighted; }

  // Runs the action as a tap would (when enabled).
  void press();

  void draw(Painter& painter) const override;
  void touch(TouchPhase phase, Point local) override;

 protected:
  void layout() override;

 private:
  std::shared_ptr<Label> m_title;
  std::shared_ptr<Image> m_image;
  std::function<void()> m_action;
  bool m_enabled = true;
  bool m_highlighted = false;
  Color m_highlightColor = Color::black(0.15f);
};

// The system's blue, for titles that act.
inline constexpr Color kTintColor{0.0f, 0.478f, 1.0f, 1.0f};

}  // namespace zroverlay
