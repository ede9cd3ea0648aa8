/*
 * Keeps a queue of achievement banners and shows them one at a time over the top view. Each notify
 * call builds a Plaudette, and enqueue gives it the bundle's notification background, makes this
 * handler its delegate and appends it; only a banner that arrives to an empty queue is shown at
 * once. When the banner on show reports it has hidden, it is popped and the next one is displayed.
 * With no live top view, display logs the fault and treats the banner as hidden at once, so the
 * queue drains instead of stalling.
 */
#include "GKAchievementHandler.h"

#include "ZRBundle.h"
#include "ZRLog.h"

namespace zrplugins {

GKAchievementHandler::GKAchievementHandler(zroverlay::ViewPtr topView, std::string resourcePath)
    : m_topView(topView), m_resourcePath(std::move(resourcePath)) {}

GKAchievementHandler& GKAchievementHandler::defaultHandler() {
  // Made once with new and not freed, and with no view until setTopView gives it one, so banners
  // queued before that are logged and dropped.
  static GKAchievementHandler* handler = new GKAchievementHandler(nullptr, zrplatform::mainBundlePath());
  return *handler;
}

std::shared_ptr<zroverlay::Image> GKAchievementHandler::bundleImage(const char* name) {
  // An empty resource path falls back to the main bundle; when both are empty, no image is loaded
  // and callers get null.
  const std::string folder = m_resourcePath.empty() ? zrplatform::mainBundlePath() : m_resourcePath;
  return folder.empty() ? nullptr : zroverlay::Image::load(folder + "/" + name);
}

void GKAchievementHandler::notifyAchievementTitle(const std::string& title, const std::string& message) {
  notifyAchievementTitle(title, message, bundleImage("gk-icon.png"));
}

void GKAchievementHandler::notifyAchievementTitle(const std::string& title, const std::string& message,
                                                  std::shared_ptr<zroverlay::Image> image) {
  enqueue(std::make_shared<Plaudette>(title, message), std::move(image));
}

void GKAchievementHandler::notifyAchievement(const ZRAchievementDescription& achievement) {
  notifyAchievement(achievement, bundleImage("gk-icon.png"));
}

void GKAchievementHandler::notifyAchievement(const ZRAchievementDescription& achievement,
                                             std::shared_ptr<zroverlay::Image> image) {
  enqueue(std::make_shared<Plaudette>(achievement), std::move(image));
}

void GKAchievementHandler::enqueue(std::shared_ptr<Plaudette> announcement, std::shared_ptr<zroverlay::Image> image) {
  announcement->setBackground(bundleImage("gk-notification.png"));
  announcement->setHandlerDelegate(this);
  announcement->setImage(std::move(image));
  m_queue.push_back(std::move(announcement));
  // A size of 1 means the queue was empty, so this banner is shown now; any other waits for the
  // front one's hide report.
  if (m_queue.size() == 1) display(m_queue.front());
}

void GKAchievementHandler::display(const std::shared_ptr<Plaudette>& announcement) {
  zroverlay::ViewPtr top = m_topView.lock();
  if (!top) {
    LOGE("ZRGameCenter", "no view to show the achievement banner \"%s\" in", announcement->title().c_str());
    // Passing the banner on as hidden pops it and displays the next, which, with still no view,
    // repeats until the queue is empty.
    return didHideAchievementNotification(*announcement);
  }
  // The overlay's coordinates already follow how the screen is held, and the player has no status bar.
  announcement->setWindow(top->frame().size(), StatusBarOrientation::Portrait);
  top->addChild(announcement);
  announcement->animateIn();
}

void GKAchievementHandler::didHideAchievementNotification(Plaudette& announcement) {
  // A hide report from a banner that is not the front one, or a second report for one already
  // popped, is ignored so it cannot pop another banner's entry.
  if (m_queue.empty() || m_queue.front().get() != &announcement) return;
  m_queue.pop_front();
  if (!m_queue.empty()) display(m_queue.front());
}

}  // namespace zrplugins
