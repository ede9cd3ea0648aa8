#include "ZROpenURLSupport.h"

#include "ZRBundle.h"
#include "ZRExternalFunctionTable.h"
#include "ZRGameViewController.h"
#include "ZRLog.h"
#include "ZRURLOpener.h"

namespace zrplugins {

ZROpenURLSupport::ZROpenURLSupport(zrshell::ZRGameViewController* controller)
    : ZRPluginSupport(controller), m_screen(std::make_shared<ZROpenURLSupportController>()) {
  m_screen->setDelegate(this);
}

ZROpenURLSupport::~ZROpenURLSupport() { m_screen->setDelegate(nullptr); }

void ZROpenURLSupport::registerExternalFunctions() {
  zrshell::ZRGameViewController* controller = gameViewController();
  ZRExternalFunctionTable::externalFunctionTableForState(controller->gameState()->luaState)
      .registerTarget(sharedTarget(this), controller, &ZROpenURLSupport::openURL, "openURL");
}

void ZROpenURLSupport::openURL(zrshell::ZRGameViewController*, ZRExternalObject text, bool extBrowser) {
  if (!text) return;
  if (extBrowser) {
    zrshell::openExternalURL(*text);
    return;
  }
  const std::string refusal = zrshell::urlRefusal(*text, zrshell::allowedURLSchemes(zrplatform::mainBundleInfo()));
  const bool allowed = refusal.empty();
  if (!allowed && !zrshell::urlScheme(*text).empty()) {
    LOGI("ZROpenURLSupport: refused to show an address: %s", refusal.c_str());
    return;
  }
  // A text that is no address leaves the screen with nothing loaded.
  if (allowed) m_screen->loadRequest(*text);
  if (m_open) return;
  m_open = true;
  zrshell::ZRGameViewController* controller = gameViewController();
  controller->overlay().present(m_screen, true);
  m_screen->webView().setScalesPageToFit(true);
  controller->pauseInitiatedBySystem(true);
}

void ZROpenURLSupport::openURLBrowserWasDismissed() {
  if (!m_open) return;
  m_open = false;
  zrshell::ZRGameViewController* controller = gameViewController();
  controller->play();
  controller->overlay().dismiss(m_screen, true);
  m_screen->loadRequest("about:blank");
}

}  // namespace zrplugins
