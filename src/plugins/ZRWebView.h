// The page shown by the in-app browser screen. The desktop's web view hands each address to the desktop's browser
// (through the allow-list of ZRURLOpener.h) and keeps "about:blank" to itself, since there is nothing to open.
#pragma once

#include <string>

namespace zrplugins {

class ZRWebView {
 public:
  virtual ~ZRWebView() = default;
  virtual void loadRequest(const std::string& url) = 0;
  virtual void setScalesPageToFit(bool scales) = 0;
};

class ZRDesktopWebView : public ZRWebView {
 public:
  void loadRequest(const std::string& url) override;
  void setScalesPageToFit(bool) override {}  // the desktop's browser lays its pages out itself
};

}  // namespace zrplugins
