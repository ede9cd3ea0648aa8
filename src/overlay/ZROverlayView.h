// The view of the overlay kit: a rectangle with an opacity, a rotation, a hidden flag, a background (with
// rounded corners and an inner border) and children drawn over it in order, the last on top. Views are held
// through shared pointers (a parent owns its children); everything runs on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ZROverlayGeometry.h"

namespace zroverlay {

class Overlay;
class Painter;
class View;
using ViewPtr = std::shared_ptr<View>;

enum class Curve { EaseInOut, Linear };

inline constexpr double kDefaultAnimationDuration = 0.2;

// One animation of a view: the properties it changes (those left unset keep their value), how, and who hears of
// its end. It starts from the view's current values; the overlay's frame clock (Overlay::advance) moves it.
// onEnd(true) once the view holds the targets; onEnd(false) when the animation is cancelled, replaced by a later
// animation of one of its properties, or its view leaves its parent; the view then takes the targets at once
// (a repeating animation returns it to where it started instead). A duration of 0 or less applies the targets at
// once and reports the end at the next advance.
struct Animation {
  std::optional<float> opacity{};
  std::optional<Rect> frame{};
  std::optional<float> rotation{};  // radians, clockwise
  double duration = kDefaultAnimationDuration;
  Curve curve = Curve::EaseInOut;
  bool repeats = false;  // starts over from its start values forever (spinners); ends only when cancelled
  std::function<void(bool finished)> onEnd{};
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

class View : public std::enable_shared_from_this<View> {
 public:
  explicit View(const Rect& frame = {});
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // The rectangle in the parent's coordinates. A change of its size calls layout().
  const Rect& frame() const { return m_frame; }
  void setFrame(const Rect& frame);
  Rect bounds() const { return {0.0f, 0.0f, m_frame.width, m_frame.height}; }
  // 0 to 1, multiplied down the tree. A view at 0 is neither drawn nor touched.
  float opacity() const { return m_opacity; }
  void setOpacity(float opacity);
  // Radians, clockwise about the frame's centre; children turn with it.
  float rotation() const { return m_rotation; }
  void setRotation(float radians) { m_rotation = radians; }
  // A hidden view and its children are neither drawn nor touched.
  bool hidden() const { return m_hidden; }
  void setHidden(bool hidden) { m_hidden = hidden; }

  // Filled behind the children (clear by default), its corners rounded by cornerRadius (at most half the shorter
  // side), with a border of borderWidth drawn inside the frame.
  const Color& backgroundColor() const { return m_background; }
  void setBackgroundColor(const Color& color) { m_background = color; }
  float cornerRadius() const { return m_cornerRadius; }
  void setCornerRadius(float radius) { m_cornerRadius = radius; }
  void setBorder(const Color& color, float width);
  const Color& borderColor() const { return m_borderColor; }
  float borderWidth() const { return m_borderWidth; }

  // A view that takes touches keeps those that land on it (and on children that take none) from the game and is
  // told of them through touch(). Plain views, labels and images take none; buttons do.
  bool takesTouches() const { return m_takesTouches; }
  void setTakesTouches(bool takes) { m_takesTouches = takes; }

  View* parent() const { return m_parent; }
  const std::vector<ViewPtr>& children() const { return m_children; }
  // Puts `child` on top of the children, taking it from its former parent first (without ending its animations).
  void addChild(const ViewPtr& child);
  // Takes the view out of its parent; its animations and those of its descendants end unfinished.
  void removeFromParent();

  // Starts an animation (see Animation). Animations move only while the view is in an overlay.
  void animate(Animation animation);
  // Ends every animation of the view unfinished.
  void cancelAnimations();
  bool hasAnimations() const { return !m_animations.empty(); }

  // A point of the parent's coordinates in this view's own (origin at the top-left corner, before rotation).
  Point fromParent(Point point) const;
  // A point of the overlay's coordinates in this view's own.
  Point fromOverlay(Point point) const;
  // Whether the view and all its ancestors are shown (not hidden, opacity above 0).
  bool isShown() const;

  // Draws the view's own content in its own coordinates (children are drawn after it by the overlay). The base
  // fills the background. Subclasses that add content call it first.
  virtual void draw(Painter& painter) const;
  // A touch that this view took: `local` in its own coordinates.
  virtual void touch(TouchPhase phase, Point local) {}

 protected:
  // The frame's size changed: lay the children out (without starting or ending animations of this view).
  virtual void layout() {}

 private:
  friend class Overlay;
  struct Running;

  // Moves the animations of this view and its descendants by `seconds`; ends are collected, not called.
  void advanceAnimations(double seconds, std::vector<std::function<void()>>& ends);
  void advanceOwn(double seconds, std::vector<std::function<void()>>& ends);
  // Ends every animation of this view and its descendants unfinished, collecting the end calls.
  void cancelTree(std::vector<std::function<void()>>& ends);
  void cancelOwn(std::vector<std::function<void()>>& ends);
  // Puts the view where an animation has it at progress t (0 to 1, eased), or where it leaves it when it ends
  // early: at its targets, or back at its start values when it repeats.
  void step(const Running& running, float t);
  void settle(const Running& running);
  // Runs collected end calls in order.
  static void runEnds(std::vector<std::function<void()>>& ends);

  Rect m_frame;
  float m_opacity = 1.0f;
  float m_rotation = 0.0f;
  bool m_hidden = false;
  bool m_takesTouches = false;
  Color m_background;
  float m_cornerRadius = 0.0f;
  Color m_borderColor;
  float m_borderWidth = 0.0f;
  View* m_parent = nullptr;
  std::vector<ViewPtr> m_children;
  std::vector<Running> m_animations;
};

}  // namespace zroverlay
