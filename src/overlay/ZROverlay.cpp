/*
 * Hosts a root view plus a stack of entries, screens and alerts shown above it, and routes
 * touches, keyboard text and button presses to them. Alerts are always kept after every screen in
 * the stack, so the last entry not leaving is the frontmost, and it alone gets input while shown.
 * Arrival and departure run as animations whose end callbacks are gathered while views step and
 * run by advance once all have stepped; an unanimated dismissal runs its ends at once and queues
 * its callback for the next advance. draw sizes the root from the viewport, paints the root tree
 * and then each entry in stack order, and afterwards runs the m_afterDraw callbacks.
 */
#include "ZROverlay.h"

#include <algorithm>
#include <cmath>

#include "ZROverlayRenderer.h"

namespace zroverlay {

namespace {

// A hidden or fully transparent view is neither drawn, hit nor searched, and neither is anything
// inside it.
bool drawn(const View& view) { return !view.hidden() && view.opacity() > 0.0f; }

// The frontmost view under `point` (in the parent's coordinates) that takes touches.
View* hitTest(View& view, Point point) {
  if (!drawn(view)) return nullptr;
  Point local = view.fromParent(point);
  if (!view.bounds().contains(local)) return nullptr;
  const auto& children = view.children();
  // Children are tried last first because later children are drawn over earlier ones; a view that
  // does not take touches lets the touch fall through to what lies behind it, and a point outside
  // a view's bounds misses its children too.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (View* hit = hitTest(**it, local)) return hit;
  }
  return view.takesTouches() ? &view : nullptr;
}

// The frontmost enabled button titled `title` among the shown descendants of `view`.
Button* findButton(const View& view, const std::string& title) {
  const auto& children = view.children();
  // A child's descendants are searched before the child itself, and the view passed in is never a
  // candidate.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    View& child = **it;
    if (!drawn(child)) continue;
    if (Button* found = findButton(child, title)) return found;
    auto* button = dynamic_cast<Button*>(&child);
    if (button && button->enabled() && button->title() == title) return button;
  }
  return nullptr;
}

// Also true when view is ancestor itself; walks the parent links up to null.
bool isWithin(const View* view, const View* ancestor) {
  for (; view; view = view->parent()) {
    if (view == ancestor) return true;
  }
  return false;
}

// The map from a view's coordinates to its parent's: about its centre by its rotation, then to its place.
Affine placement(const View& view) {
  const Rect& frame = view.frame();
  float c = std::cos(view.rotation());
  float s = std::sin(view.rotation());
  float hw = frame.width * 0.5f;
  float hh = frame.height * 0.5f;
  Point center = frame.center();
  // With rotation 0, c = 1 and s = 0, so the map is only a shift by the centre less half the size;
  // at a quarter turn c = 0 and s = 1, so the local x axis points along the parent's y axis, still
  // turning about the frame's centre.
  return {c, s, -s, c, center.x - c * hw + s * hh, center.y - s * hw - c * hh};
}

}  // namespace

// The root starts at 320 by 480 points until setViewport gives it a real size.
Overlay::Overlay() : m_root(std::make_shared<View>(Rect{0.0f, 0.0f, 320.0f, 480.0f})) {}

Overlay::~Overlay() {
  // Ends still due are dropped: they would call into an overlay that is gone.
  std::vector<std::function<void()>> dropped;
  // Cancelling gathers each pending end into dropped without running it, for the root's tree and
  // for every entry, leaving ones included, whose departure ends capture this.
  m_root->cancelTree(dropped);
  for (const Entry& entry : m_entries) entry.view->cancelTree(dropped);
}

void Overlay::setViewport(int pixelWidth, int pixelHeight, float scale) {
  // A scale that is zero, negative, NaN or infinite counts as 1.
  if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
  // Bounds are in points: 1280 by 720 pixels at scale 2 give 640 by 360; a negative pixel size
  // counts as 0.
  Rect bounds{0.0f, 0.0f, static_cast<float>(std::max(pixelWidth, 0)) / scale,
              static_cast<float>(std::max(pixelHeight, 0)) / scale};
  m_scale = scale;
  // The scale is stored even when the bounds are unchanged.
  if (bounds == m_root->frame()) return;
  m_root->setFrame(bounds);
  for (const Entry& entry : m_entries) {
    // A leaving entry keeps the frame its departure animates.
    if (!entry.leaving) entry.view->setFrame(bounds);
  }
}

std::vector<ViewPtr> Overlay::screens() const {
  std::vector<ViewPtr> shown;
  for (const Entry& entry : m_entries) {
    // Alerts are included, in stacking order from back to front.
    if (!entry.leaving) shown.push_back(entry.view);
  }
  return shown;
}

const Overlay::Entry* Overlay::topEntry() const {
  for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
    if (!it->leaving) return &*it;
  }
  return nullptr;
}

void Overlay::present(const ViewPtr& screen, bool animated, std::function<void()> presented) {
  if (!screen) return;
  auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.view == screen; });
  // A screen already shown stays where it is, and presented is not called.
  if (it != m_entries.end() && !it->leaving) return;
  if (it != m_entries.end()) {
    // Presented again while leaving: the leaving ends now (its dismissal reports) and it comes back on top.
    m_entries.erase(it);
    screen->cancelAnimations();
  }
  // The screen leaves any view tree it was in, so it is drawn and advanced only as an entry.
  screen->removeFromParent();
  insert(screen, Layer::Screen, animated, std::move(presented));
}

void Overlay::insert(const ViewPtr& view, Layer layer, bool animated, std::function<void()> presented) {
  // Alerts go last; a screen goes before the first alert, landing above every screen and below
  // every alert.
  auto position = layer == Layer::Alert ? m_entries.end()
                                        : std::find_if(m_entries.begin(), m_entries.end(),
                                                       [](const Entry& e) { return e.layer == Layer::Alert; });
  m_entries.insert(position, Entry{view, layer});
  Rect bounds = m_root->frame();
  Animation arrival;
  // The end calls presented whether or not the arrival finished, since the flag is ignored.
  arrival.onEnd = [presented = std::move(presented)](bool) {
    if (presented) presented();
  };
  if (!animated) {
    view->setFrame(bounds);
    // Without animation the view is placed at once, and an arrival of zero duration still carries
    // presented.
    arrival.duration = 0.0;
  } else if (layer == Layer::Alert) {
    view->setFrame(bounds);
    view->setOpacity(0.0f);
    arrival.opacity = 1.0f;
  } else {
    // A screen starts one full height below the bounds and slides up into them.
    view->setFrame({0.0f, bounds.height, bounds.width, bounds.height});
    arrival.frame = bounds;
  }
  view->animate(std::move(arrival));
}

void Overlay::dismiss(const ViewPtr& screen, bool animated, std::function<void()> dismissed) {
  // Only a shown entry is dismissed; a screen already leaving, or never shown, is ignored and
  // dismissed is not called.
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const Entry& e) { return e.view == screen && !e.leaving; });
  if (it == m_entries.end()) return;
  // Touches on the screen end there: its controls must not act once it is going.
  for (auto& [id, route] : m_routes) {
    auto target = route.target.lock();
    if (target && isWithin(target.get(), screen.get())) {
      route.target.reset();
      target->touch(TouchPhase::Cancelled, {});
    }
  }
  if (!animated) {
    // Without animation the entry goes at once; the ends of its cancelled animations run now,
    // while dismissed waits in m_pending for the next advance.
    m_entries.erase(it);
    std::vector<std::function<void()>> ends;
    screen->cancelTree(ends);
    if (dismissed) m_pending.push_back(std::move(dismissed));
    View::runEnds(ends);
    return;
  }
  // Once marked leaving, the entry still draws and animates but no longer counts as the top for
  // input or for screens().
  it->leaving = true;
  Animation departure;
  if (it->layer == Layer::Alert) {
    departure.opacity = 0.0f;
  } else {
    Rect bounds = m_root->frame();
    departure.frame = Rect{0.0f, bounds.height, bounds.width, bounds.height};
  }
  // The end finds the entry by its view pointer and the leaving flag, so if the screen was
  // presented again meanwhile the new entry survives; this is captured raw, and the destructor
  // drops such ends.
  departure.onEnd = [this, view = screen.get(), dismissed = std::move(dismissed)](bool) {
    removeLeaving(view);
    if (dismissed) dismissed();
  };
  screen->animate(std::move(departure));
}

void Overlay::removeLeaving(const View* view) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const Entry& e) { return e.view.get() == view && e.leaving; });
  if (it != m_entries.end()) m_entries.erase(it);
}

std::shared_ptr<Alert> Overlay::showAlert(const std::string& title, const std::string& message,
                                          const std::vector<std::string>& buttons, AlertAnswer answer) {
  // The callback reaches the alert through a shared weak pointer filled in after construction;
  // capturing the alert itself in a callback it owns would keep it alive for ever.
  auto self = std::make_shared<std::weak_ptr<Alert>>();
  auto alert = std::make_shared<Alert>(title, message, buttons, [this, self, buttons, answer](int index) {
    auto shown = self->lock();
    if (!shown) return;
    dismiss(shown);
    // The alert is dismissed before answer runs, so anything answer presents stacks above the
    // leaving alert.
    if (answer) answer(index, buttons[static_cast<size_t>(index)]);
  });
  *self = alert;
  // Alerts always arrive with a fade.
  insert(alert, Layer::Alert, true, {});
  return alert;
}

bool Overlay::pressControl(const std::string& title) {
  const Entry* top = topEntry();
  // With no entries, the root's tree is searched.
  Button* button = findButton(top ? *top->view : *m_root, title);
  if (!button) return false;
  button->press();
  return true;
}

std::shared_ptr<TextView> Overlay::focusedTextView() const {
  auto focus = m_keyboardFocus.lock();
  // Focus counts only for a view whose isShown holds and that lies inside the top entry, or
  // anywhere under the root when there is none, so typing never reaches a screen covered by
  // another.
  if (!focus || !focus->isShown()) return nullptr;
  const Entry* top = topEntry();
  return isWithin(focus.get(), top ? top->view.get() : m_root.get()) ? focus : nullptr;
}

TextView* Overlay::keyboardFocus() const { return focusedTextView().get(); }

// The view is held while it edits: its return or escape action may take its screen away.
bool Overlay::insertText(const std::string& text) {
  auto focus = focusedTextView();
  if (focus) focus->insertText(text);
  return focus != nullptr;
}

bool Overlay::setMarkedText(const std::string& text) {
  auto focus = focusedTextView();
  if (focus) focus->setMarkedText(text);
  return focus != nullptr;
}

bool Overlay::pressKey(EditKey key) {
  auto focus = focusedTextView();
  if (focus) focus->pressKey(key);
  return focus != nullptr;
}

bool Overlay::touchBegan(TouchId id, Point point) {
  touchCancelled(id);  // a touch that never ended
  const Entry* top = topEntry();
  View* hit = nullptr;
  // With an entry on top, only it is hit-tested, and the touch counts as taken even when nothing
  // was hit, so views behind the top entry never see it.
  if (top) {
    hit = hitTest(*top->view, point);
  } else {
    // With no entries, the root's children are tried frontmost first; the root itself never takes
    // a touch, so a miss returns false.
    for (auto it = m_root->children().rbegin(); !hit && it != m_root->children().rend(); ++it) {
      hit = hitTest(**it, point);
    }
  }
  Route route{top != nullptr || hit != nullptr, {}};
  if (hit) route.target = hit->weak_from_this();
  // The route is stored before Began is sent, so a handler that dismisses the screen already finds
  // and cancels it.
  m_routes[id] = route;
  if (hit) hit->touch(TouchPhase::Began, hit->fromOverlay(point));
  return route.taken;
}

bool Overlay::deliver(TouchId id, TouchPhase phase, Point point) {
  auto it = m_routes.find(id);
  if (it == m_routes.end()) return false;
  // The route is copied because erasing the map entry would destroy it while its target is still
  // needed.
  Route route = it->second;
  if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) m_routes.erase(it);
  // A target that is gone, or was cut off by dismiss, gets nothing; taken is still reported as it
  // was decided at Began.
  if (auto target = route.target.lock()) target->touch(phase, target->fromOverlay(point));
  return route.taken;
}

bool Overlay::touchMoved(TouchId id, Point point) { return deliver(id, TouchPhase::Moved, point); }

bool Overlay::touchEnded(TouchId id, Point point) { return deliver(id, TouchPhase::Ended, point); }

bool Overlay::touchCancelled(TouchId id) { return deliver(id, TouchPhase::Cancelled, {}); }

void Overlay::cancelTouches() {
  std::map<TouchId, Route> routes;
  // Swapped out first, so touch handlers that start touches or dismiss screens meet an empty map
  // rather than the one being walked.
  routes.swap(m_routes);
  for (auto& [id, route] : routes) {
    if (auto target = route.target.lock()) target->touch(TouchPhase::Cancelled, {});
  }
}

void Overlay::advance(double seconds) {
  // With nothing to step or run, nothing is done at all.
  if (m_root->children().empty() && m_entries.empty() && m_pending.empty()) return;
  // A non-positive, NaN or infinite step counts as 0, which still flushes m_pending.
  if (!(seconds > 0.0) || !std::isfinite(seconds)) seconds = 0.0;
  std::vector<std::function<void()>> ends;
  // Callbacks run only after every view has stepped, because they may erase entries from m_entries
  // while it is being walked; anything queued while they run waits for the next advance.
  ends.swap(m_pending);
  m_root->advanceAnimations(seconds, ends);
  for (const Entry& entry : m_entries) entry.view->advanceAnimations(seconds, ends);
  View::runEnds(ends);
}

bool Overlay::nothingShown() const {
  // Any entry counts as shown, even one leaving or transparent.
  if (!m_entries.empty()) return false;
  const auto& children = m_root->children();
  return std::none_of(children.begin(), children.end(), [](const ViewPtr& child) { return drawn(*child); });
}

Renderer* Overlay::renderer() {
  // Created at the first draw or frame copy.
  if (!m_renderer) m_renderer = std::make_unique<Renderer>();
  return m_renderer.get();
}

void Overlay::draw(int pixelWidth, int pixelHeight, float scale) {
  // The viewport is set even when nothing is drawn, so hit tests and new entries use the current
  // size.
  setViewport(pixelWidth, pixelHeight, scale);
  if (nothingShown()) return;
  // If the renderer cannot begin, the frame is skipped and the m_afterDraw callbacks wait for a
  // frame that draws.
  if (!renderer()->begin(pixelWidth, pixelHeight, m_scale)) return;
  Painter painter(*m_renderer, m_scale);
  // The root's tree is painted first and then each entry in stack order, so alerts cover screens
  // and screens cover the root's views.
  drawTree(painter, *m_root, Affine{}, 1.0f);
  for (const Entry& entry : m_entries) drawTree(painter, *entry.view, Affine{}, 1.0f);
  m_renderer->end();
  std::vector<std::function<void()>> drawn;
  // Swapped out, so callbacks added while these run wait for the next draw.
  drawn.swap(m_afterDraw);
  for (const auto& run : drawn) run();
}

void Overlay::keepFrame(int pixelWidth, int pixelHeight) {
  if (!renderer()->begin(pixelWidth, pixelHeight, m_scale)) return;
  // The previous copy is handed in to be reused or replaced.
  m_keptFrame = m_renderer->copyFramebuffer(pixelWidth, pixelHeight, m_keptFrame);
  m_renderer->end();
}

bool Overlay::drawKeptFrame(int pixelWidth, int pixelHeight) {
  // A missing copy, or one of another size, is not drawn, and false tells the caller so.
  if (!m_keptFrame || m_keptFrame->pixelWidth() != pixelWidth || m_keptFrame->pixelHeight() != pixelHeight)
    return false;
  if (!renderer()->begin(pixelWidth, pixelHeight, m_scale)) return false;
  m_renderer->drawOpaque(*m_keptFrame, pixelWidth, pixelHeight);
  m_renderer->end();
  return true;
}

void Overlay::drawTree(Painter& painter, const View& view, const Affine& parent, float opacity) const {
  if (!drawn(view)) return;
  // Each view's placement is composed with its parent's map, giving overlay coordinates.
  Affine toOverlay = placement(view).then(parent);
  // Opacity multiplies down the tree: a 0.5 view inside a 0.5 view draws at 0.25.
  opacity *= view.opacity();
  painter.setPlacement(toOverlay, opacity);
  view.draw(painter);
  // Children are painted in order, after their parent, so later children lie on top, the order
  // hitTest walks in reverse.
  for (const auto& child : view.children()) drawTree(painter, *child, toOverlay, opacity);
}

}  // namespace zroverlay
