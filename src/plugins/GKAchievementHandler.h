// The achievement banner's queue: announcements are shown one at a time over the game, each after the one before
// has gone. Main thread only.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "Plaudette.h"

namespace zrplugins {

class GKAchievementHandler : public GKAchievementHandlerDelegate {
 public:
  // Banners are added to `topView`; their images come from the bundle folder `resourcePath`.
  explicit GKAchievementHandler(zroverlay::ViewPtr topView = nullptr, std::string resourcePath = {});
  // The shared handler, made on first use over the main bundle; the game-services plug-in gives it the view
  // over its game when it is made.
  static GKAchievementHandler& defaultHandler();
  void setTopView(const zroverlay::ViewPtr& topView) { m_topView = topView; }

  // With the bundle's "gk-icon.png" as the image.
  void notifyAchievementTitle(const std::string& title, const std::string& message);
  void notifyAchievementTitle(const std::string& title, const std::string& message,
                              std::shared_ptr<zroverlay::Image> image);
  void notifyAchievement(const ZRAchievementDescription& achievement);
  void notifyAchievement(const ZRAchievementDescription& achievement, std::shared_ptr<zroverlay::Image> image);

  // The first announcement has gone: the next one is shown.
  void didHideAchievementNotification(Plaudette& announcement) override;

  // Waiting or on show; the first is on show.
  const std::deque<std::shared_ptr<Plaudette>>& queue() const { return m_queue; }

 private:
  void enqueue(std::shared_ptr<Plaudette> announcement, std::shared_ptr<zroverlay::Image> image);
  void display(const std::shared_ptr<Plaudette>& announcement);
  std::shared_ptr<zroverlay::Image> bundleImage(const char* name);

  std::weak_ptr<zroverlay::View> m_topView;  // the overlay owns it
  std::string m_resourcePath;
  std::deque<std::shared_ptr<Plaudette>> m_queue;
};

}  // namespace zrplugins
