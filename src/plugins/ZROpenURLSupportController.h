// The in-app browser screen: the page opens in the desktop's browser while this screen stands over the paused game
// with the address and a "Back to game" control that closes it.
#pragma once

#include <memory>
#include <string>

#include "ZROverlay.h"
#include "ZRWebView.h"

namespace zrplugins {

class ZROpenURLSupportControllerDelegate {
 public:
  virtual ~ZROpenURLSupportControllerDelegate() = default;
  virtual void openURLBrowserWasDismissed() = 0;
};

class ZROpenURLSupportController : public zroverlay::View {
 public:
  ZROpenURLSupportController();
  ~ZROpenURLSupportController() override;

  void setDelegate(ZROpenURLSupportControllerDelegate* delegate) { m_delegate = delegate; }  // not owned
  ZRWebView& webView() { return *m_webView; }
  // Replaces the page loader (tests record what is loaded).
  void setWebView(std::unique_ptr<ZRWebView> webView) { m_webView = std::move(webView); }
  // Loads `url` into the web view and shows it as the screen's address.
  void loadRequest(const std::string& url);
  // The "Back to game" control: tells the delegate.
  void close();

 protected:
  void layout() override;

 private:
  ZROpenURLSupportControllerDelegate* m_delegate = nullptr;
  std::unique_ptr<ZRWebView> m_webView;
  std::shared_ptr<zroverlay::View> m_panel;
  std::shared_ptr<zroverlay::Label> m_title;
  std::shared_ptr<zroverlay::Label> m_address;
  std::shared_ptr<zroverlay::Button> m_backButton;
};

}  // namespace zrplugins
