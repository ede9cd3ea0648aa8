// The animations of a view: started, replaced, stepped by the frame clock and ended.
#include <algorithm>
#include <cmath>

#include "ZROverlayRunning.h"

namespace zroverlay {

namespace {

// Any curve other than Linear uses 3t² − 2t³. For example t = 0.25 gives 0.15625 and t = 0.5 gives
// 0.5.
float eased(Curve curve, double t) {
  if (curve == Curve::Linear) return static_cast<float>(t);
  return static_cast<float>(t * t * (3.0 - 2.0 * t));
}

float mix(float from, float to, float t) { return from + (to - from) * t; }

Rect mix(const Rect& from, const Rect& to, float t) {
  return {mix(from.x, to.x, t), mix(from.y, to.y, t), mix(from.width, to.width, t), mix(from.height, to.height, t)};
}

// Two animations clash only when both drive the same property.
bool overlaps(const Animation& a, const Animation& b) {
  return (a.opacity && b.opacity) || (a.frame && b.frame) || (a.rotation && b.rotation);
}

void collectEnd(const Animation& spec, bool finished, std::vector<std::function<void()>>& ends) {
  if (spec.onEnd) ends.push_back([onEnd = spec.onEnd, finished] { onEnd(finished); });
}

}  // namespace

void View::animate(Animation animation) {
  std::vector<std::function<void()>> ends;
  // Each running animation that clashes is removed. Its other properties settle at their end
  // values (a repeating one goes back to its start), and its end is reported as unfinished.
  for (auto it = m_animations.begin(); it != m_animations.end();) {
    if (!overlaps(it->spec, animation)) {
      ++it;
      continue;
    }
    // The properties the new animation takes over stay where they are now; the others go where they were going.
    Running rest = *it;
    if (animation.opacity) rest.spec.opacity.reset();
    if (animation.frame) rest.spec.frame.reset();
    if (animation.rotation) rest.spec.rotation.reset();
    settle(rest);
    collectEnd(it->spec, false, ends);
    it = m_animations.erase(it);
  }
  // A duration that is zero, negative, NaN or infinite applies at once with t = 1. The entry stays
  // in the list with duration 0, and the next advance ends it as finished, since elapsed 0 is not
  // below 0.
  bool immediate = !(animation.duration > 0.0) || !std::isfinite(animation.duration);
  if (immediate) {
    animation.duration = 0.0;
    animation.repeats = false;
  }
  // The starting values are read only now, after any clashing animation has settled.
  m_animations.push_back(Running{std::move(animation), m_opacity, m_frame, m_rotation, 0.0});
  if (immediate) step(m_animations.back(), 1.0f);
  // Ends of the replaced animations run only once the new one is in place.
  runEnds(ends);
}

void View::cancelAnimations() {
  std::vector<std::function<void()>> ends;
  cancelOwn(ends);
  runEnds(ends);
}

void View::cancelOwn(std::vector<std::function<void()>>& ends) {
  std::vector<Running> ended;
  // The list is emptied before settling, so the view holds no running animations when the ends are
  // gathered.
  ended.swap(m_animations);
  for (const Running& running : ended) {
    settle(running);
    collectEnd(running.spec, false, ends);
  }
}

void View::cancelTree(std::vector<std::function<void()>>& ends) {
  cancelOwn(ends);
  for (const auto& child : m_children) child->cancelTree(ends);
}

void View::advanceAnimations(double seconds, std::vector<std::function<void()>>& ends) {
  if (!m_animations.empty()) advanceOwn(seconds, ends);
  for (const auto& child : m_children) child->advanceAnimations(seconds, ends);
}

void View::advanceOwn(double seconds, std::vector<std::function<void()>>& ends) {
  for (auto it = m_animations.begin(); it != m_animations.end();) {
    Running& running = *it;
    running.elapsed += seconds;
    double duration = running.spec.duration;
    if (running.spec.repeats) {
      // A repeating animation never ends. With a duration of 2 and 5 seconds elapsed, fmod gives
      // 1, so the progress is 0.5.
      step(running, eased(running.spec.curve, std::fmod(running.elapsed, duration) / duration));
      ++it;
      continue;
    }
    // Progress is clamped at 1 so the last step lands exactly on the target. The entry is then
    // removed once elapsed reaches the duration.
    if (duration > 0.0) step(running, eased(running.spec.curve, std::min(running.elapsed / duration, 1.0)));
    if (running.elapsed < duration) {
      ++it;
      continue;
    }
    collectEnd(running.spec, true, ends);
    it = m_animations.erase(it);
  }
}

void View::step(const Running& running, float t) {
  const Animation& spec = running.spec;
  if (spec.opacity) setOpacity(mix(running.fromOpacity, *spec.opacity, t));
  if (spec.frame) setFrame(mix(running.fromFrame, *spec.frame, t));
  if (spec.rotation) m_rotation = mix(running.fromRotation, *spec.rotation, t);
}

// Cancelling puts a repeating animation back at its start and jumps any other to its end.
void View::settle(const Running& running) { step(running, running.spec.repeats ? 0.0f : 1.0f); }

void View::runEnds(std::vector<std::function<void()>>& ends) {
  for (auto& end : ends) end();
}

}  // namespace zroverlay
