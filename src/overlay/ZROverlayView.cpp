/*
 * Keeps a view's place in the tree and converts points through frames and rotations. Parents hold
 * children by shared pointer and children point back with a raw pointer, so addChild,
 * removeFromParent and the destructor keep both sides in step. Removing a view collects the end
 * calls of its subtree's animations and runs them after it is detached.
 */
#include "ZROverlayView.h"

#include <algorithm>
#include <cmath>

#include "ZROverlayPainter.h"
#include "ZROverlayRunning.h"

namespace zroverlay {

View::View(const Rect& frame) : m_frame(frame) {}

View::~View() {
  // Children held elsewhere outlive this view, so their back pointers are cleared.
  for (auto& child : m_children) child->m_parent = nullptr;
}

void View::setFrame(const Rect& frame) {
  // Only a change of size calls layout(); a move does not.
  bool resized = frame.width != m_frame.width || frame.height != m_frame.height;
  m_frame = frame;
  if (resized) layout();
}

// Clamped to 0 through 1: 1.5 becomes 1, and a negative value or NaN becomes 0.
void View::setOpacity(float opacity) { m_opacity = opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f; }

void View::setBorder(const Color& color, float width) {
  m_borderColor = color;
  m_borderWidth = std::max(width, 0.0f);
}

void View::addChild(const ViewPtr& child) {
  if (!child) return;
  for (const View* ancestor = this; ancestor; ancestor = ancestor->m_parent) {
    if (ancestor == child.get()) return;  // a view cannot hold itself or its own ancestor
  }
  // `keep` holds its own reference, so the view stays alive through the erase from its former
  // parent.
  ViewPtr keep = child;
  if (View* former = child->m_parent) {
    auto& siblings = former->m_children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), child));
  }
  child->m_parent = this;
  m_children.push_back(std::move(keep));
}

void View::removeFromParent() {
  if (!m_parent) return;
  ViewPtr self = shared_from_this();
  auto& siblings = m_parent->m_children;
  siblings.erase(std::find(siblings.begin(), siblings.end(), self));
  m_parent = nullptr;
  std::vector<std::function<void()>> ends;
  cancelTree(ends);
  // The end calls run only once the view is out of the tree.
  runEnds(ends);
}

// Moves the point to be relative to the centre, turns it back by the rotation, then shifts it to
// the top-left origin. With frame (10, 10, 20, 20) and no rotation, (15, 15) becomes (5, 5).
Point View::fromParent(Point point) const {
  Point center = m_frame.center();
  float dx = point.x - center.x;
  float dy = point.y - center.y;
  if (m_rotation != 0.0f) {
    float c = std::cos(m_rotation);
    float s = std::sin(m_rotation);
    float x = c * dx + s * dy;
    dy = -s * dx + c * dy;
    dx = x;
  }
  return {dx + m_frame.width * 0.5f, dy + m_frame.height * 0.5f};
}

Point View::fromOverlay(Point point) const { return fromParent(m_parent ? m_parent->fromOverlay(point) : point); }

bool View::isShown() const {
  for (const View* view = this; view; view = view->m_parent) {
    if (view->m_hidden || view->m_opacity <= 0.0f) return false;
  }
  return true;
}

void View::draw(Painter& painter) const {
  painter.fill(bounds(), m_background, m_cornerRadius, m_borderColor, m_borderWidth);
}

}  // namespace zroverlay
