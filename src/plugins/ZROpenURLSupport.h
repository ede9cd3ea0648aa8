// The open-address plug-in ("openUrl"): "openURL" (text, external) opens an address the game gives. External,
// the desktop's browser gets it and the game plays on. Otherwise the in-app browser screen comes up over the game,
// paused by the system, until its "Back to game" control closes it; a second address while it is up replaces
// the page without pausing again. Only addresses whose scheme the allow-list has are opened (ZRURLOpener.h); a
// text with another scheme is refused with a log line, and a text that is no address at all shows the screen
// with nothing loaded.
#pragma once

#include <memory>

#include "ZRExternalFunctionTypes.h"
#include "ZROpenURLSupportController.h"
#include "ZRPluginSupport.h"

namespace zrplugins {

class ZROpenURLSupport : public zrshell::ZRPluginSupport, private ZROpenURLSupportControllerDelegate {
 public:
  explicit ZROpenURLSupport(zrshell::ZRGameViewController* controller);
  ~ZROpenURLSupport() override;

  static const char* pluginIdentifier() { return "openUrl"; }

  void openURL(zrshell::ZRGameViewController* context, ZRExternalObject text, bool extBrowser);
  // The browser screen closed: the game plays, the screen goes and its page becomes "about:blank".
  void openURLBrowserWasDismissed() override;

  const std::shared_ptr<ZROpenURLSupportController>& webPageViewController() const { return m_screen; }
  bool isOpen() const { return m_open; }

 protected:
  void registerExternalFunctions() override;

 private:
  std::shared_ptr<ZROpenURLSupportController> m_screen;
  bool m_open = false;  // the screen is up and this plug-in owes the game one play
};

}  // namespace zrplugins
