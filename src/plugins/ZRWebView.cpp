/*
 * Sends each loaded address except about:blank to the desktop's browser.
 */
#include "ZRWebView.h"

#include "ZRURLOpener.h"

namespace zrplugins {

void ZRDesktopWebView::loadRequest(const std::string& url) {
  if (url != "about:blank") zrshell::openExternalURL(url);
}

}  // namespace zrplugins
