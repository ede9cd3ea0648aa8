// The full-screen advertisement provider's base and the manager's side of it. A provider shows its advertisement
// for the manager and tells it when the advertisement is gone; its delegate hears what was displayed.
#pragma once

#include <string>

namespace zrplugins {

class ZRFullscreenAdProvider;

class ZRFullscreenAdProviderDelegate {
 public:
  virtual ~ZRFullscreenAdProviderDelegate() = default;
  virtual void adDidDisplay(ZRFullscreenAdProvider& /*provider*/) {}
  virtual void adDismissed() {}
  virtual void adError(ZRFullscreenAdProvider& /*provider*/, const std::string& /*error*/) {}
};

class ZRFullscreenAdProvider {
 public:
  virtual ~ZRFullscreenAdProvider() = default;

  virtual const char* fullscreenAdProviderIdentifier() const { return "fullscreenAd"; }
  // Shows an advertisement for `manager` (kept, not owned).
  virtual void showFullScreenAd(ZRFullscreenAdProviderDelegate* manager) { m_manager = manager; }
  virtual void showMoreGamesAd() {}
  // The advertisement is gone: tells the manager it was shown for.
  void adDismissed() {
    if (m_manager) m_manager->adDismissed();
  }

  bool enabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  ZRFullscreenAdProviderDelegate* delegate() const { return m_delegate; }
  void setDelegate(ZRFullscreenAdProviderDelegate* delegate) { m_delegate = delegate; }  // not owned

 private:
  ZRFullscreenAdProviderDelegate* m_manager = nullptr;
  ZRFullscreenAdProviderDelegate* m_delegate = nullptr;
  bool m_enabled = false;
};

}  // namespace zrplugins
