/*
 * Implements the posting plug-in. The scripts' StartSendTweet opens a compose sheet, or an alert
 * offering the service's web site, and postDirectly sends a post for a picked account and reports
 * the answer in an alert. Every sheet, picker, alert and pending request pauses the game through
 * pause and ends in resume. m_pausedByMe records that this plug-in holds the pause, so a second
 * request while it is set is dropped. Callbacks that may fire later check a weak reference to the
 * plug-in and do nothing once it is gone.
 */
#include "ZRPostSupport.h"

#include <utility>

#include "ZRBundle.h"
#include "ZRExternalFunctionTable.h"
#include "ZRGameViewController.h"
#include "ZRLog.h"
#include "ZRPostDirect.h"
#include "ZRPostText.h"
#include "ZRURLOpener.h"

namespace zrplugins {

const char* const ZRPostServiceWebsiteURL = "PostServiceWebsiteURL";
const char* const ZRPostRequestAlertTitle = "Tweet Request";
const char* const ZRPostSentAlertTitle = "Tweet Posted";
const char* const ZRPostFailedAlertTitle = "Cannot Post Tweet";

namespace {

// The default sheet factory: an overlay compose sheet that keeps posts in the outbox's default
// folder.
std::unique_ptr<ZRComposeSheet> playerSheet(zrshell::ZRGameViewController& controller) {
  return std::make_unique<ZROverlayComposeSheet>(controller.overlay(),
                                                 std::make_unique<ZROutboxPostSink>(ZROutboxPostSink::defaultFolder()));
}

}  // namespace

ZRPostSupport::ZRPostSupport(zrshell::ZRGameViewController* controller)
    : ZRPluginSupport(controller),
      m_sheetFactory(playerSheet),
      m_accountSelector(std::make_unique<ZRAccountSelectorController>(controller->overlay())) {}

ZRPostSupport::~ZRPostSupport() = default;

void ZRPostSupport::registerExternalFunctions() {
  auto& table = ZRExternalFunctionTable::externalFunctionTableForState(gameViewController()->gameState()->luaState);
  table.registerTarget<ZRPostSupport, zrshell::ZRGameViewController>(
      sharedTarget(this), gameViewController(), {{"StartSendTweet", &ZRPostSupport::startSendTweet}});
}

void ZRPostSupport::startSendTweet(zrshell::ZRGameViewController* controller, const ZRExternalObject& message,
                                   bool /*useView*/, const ZRExternalObject& picturePath) {
  // One sheet or alert at a time, so that each pause has its one play.
  if (m_pausedByMe) {
    LOGI("Posting: a post is being composed already; the new one is dropped");
    return;
  }
  // The sheet is made on first use; while the factory returns null, it is asked again on each
  // request.
  if (!m_sheet && m_sheetFactory) m_sheet = m_sheetFactory(*controller);
  if (!m_sheet) {
    showAlert(ZRPostRequestAlertTitle, "Posting is not available here. Would you like to go to the service's web site?",
              {"Yes", "No"});
    return;
  }
  // Cuts the message to 119 UTF-16 units with a picture, or 140 without.
  const std::optional<std::string> text = cutPostMessage(message, picturePath.has_value());
  pause();
  m_sheetShown = true;
  // The compose result is ignored: sending and cancelling both close the sheet and resume the
  // game.
  m_sheet->present(text, picturePath.value_or(""), [this, alive = weak_from_this()](ZRComposeResult) {
    if (alive.expired()) return;
    m_sheet->dismiss();
    m_sheetShown = false;
    resume();
  });
}

void ZRPostSupport::showAccountPicker(const std::string& message, const ZRExternalObject& picturePath,
                                      std::vector<ZRPostAccount> accounts) {
  if (m_pausedByMe) {
    LOGI("Posting: a post is being composed already; the picker is not shown");
    return;
  }
  pause();
  m_accountSelector->setAccounts(std::move(accounts));
  m_accountSelector->setOnAccountSelectorDone(
      [this, message, picturePath](ZRAccountSelectorController&, int64_t, const ZRPostAccount& account) {
        // postDirectly's own pause does nothing here, so the game stays paused from the picker
        // until the answer.
        postDirectly(account, message, picturePath);
      });
  m_accountSelector->setOnAccountSelectorCancel([this](ZRAccountSelectorController&) { resume(); });
  m_accountSelector->present();
}

void ZRPostSupport::postDirectly(const ZRPostAccount& account, const std::string& message,
                                 const ZRExternalObject& picturePath) {
  // A picture that cannot be read or encoded leaves the post text-only.
  const std::optional<std::string> picture = picturePath ? encodePictureAsPNG(*picturePath) : std::nullopt;
  std::string error;
  auto request = directPostRequest(zrplatform::mainBundleInfo().string(ZRPostServiceURL).value_or(""), account,
                                   message, picture, &error);
  if (!request) {
    LOGI("Posting: %s", error.c_str());
    // Resumes before the alert, whose own pause takes over, so the game stays paused until Ok.
    resume();
    showAlert(ZRPostFailedAlertTitle, "Unable to post your tweet at this time.", {"Ok"});
    return;
  }
  pause();  // under the answer, as under the picker
  zrplatform::loadUrl(std::move(*request), [this, alive = weak_from_this()](zrplatform::UrlResponse response) {
    if (alive.expired()) return;
    resume();
    // Only a received 200 counts as posted; when no answer arrives at all, the alert shows the
    // generic text.
    if (response.received && response.status == 200) {
      showAlert(ZRPostSentAlertTitle, "Your Tweet was Posted!", {"Ok"});
      return;
    }
    showAlert(ZRPostFailedAlertTitle, postFailureMessage(response).value_or("Unable to post your tweet at this time."),
              {"Ok"});
  });
}

void ZRPostSupport::showAlert(const std::string& title, const std::string& message,
                              const std::vector<std::string>& buttons) {
  pause();
  gameViewController()->overlay().showAlert(title, message, buttons,
                                            [this, title, alive = weak_from_this()](int, const std::string& button) {
                                              // The title travels with the callback so that
                                              // alertDismissed opens the site only for the request
                                              // alert's Yes.
                                              if (!alive.expired()) alertDismissed(title, button);
                                            });
}

void ZRPostSupport::alertDismissed(const std::string& title, const std::string& button) {
  resume();
  if (title != ZRPostRequestAlertTitle || button != "Yes") return;
  const auto site = zrplatform::mainBundleInfo().string(ZRPostServiceWebsiteURL);
  if (!site || site->empty()) {
    LOGI("Posting: no %s is set; nothing to open", ZRPostServiceWebsiteURL);
    return;
  }
  zrshell::openExternalURL(*site);
}

void ZRPostSupport::pause() {
  // std::exchange makes pause and resume idempotent: only the first pause stops the game, and only
  // the matching resume plays it, however many nested steps call them.
  if (std::exchange(m_pausedByMe, true)) return;
  gameViewController()->pauseInitiatedBySystem(false);
}

void ZRPostSupport::resume() {
  if (!std::exchange(m_pausedByMe, false)) return;
  gameViewController()->play();
}

}  // namespace zrplugins
