// The posting plug-in: the scripts offer the player a ready-made post, with a picture or not ("StartSendTweet":
// message, a flag that is not used, picture path). The message is cut to the post's limit (ZRPostText.h) and the
// game paused under the compose sheet; sending or cancelling closes the sheet and resumes the game, and the
// scripts learn nothing of the outcome. Without a sheet the player is asked, over the paused game, whether to go
// to the posting service's web site ("PostServiceWebsiteURL" in the bundle's settings).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ZRAccountSelectorController.h"
#include "ZRComposeSheet.h"
#include "ZRExternalFunctionTypes.h"
#include "ZRPluginSupport.h"

namespace zrplugins {

extern const char* const ZRPostServiceWebsiteURL;  // "PostServiceWebsiteURL"
extern const char* const ZRPostRequestAlertTitle;  // "Tweet Request"
extern const char* const ZRPostSentAlertTitle;     // "Tweet Posted"
extern const char* const ZRPostFailedAlertTitle;   // "Cannot Post Tweet"

class ZRPostSupport : public zrshell::ZRPluginSupport {
 public:
  static const char* pluginIdentifier() { return "Twitter"; }
  using SheetFactory = std::function<std::unique_ptr<ZRComposeSheet>(zrshell::ZRGameViewController&)>;

  explicit ZRPostSupport(zrshell::ZRGameViewController* controller);
  ~ZRPostSupport() override;

  void startSendTweet(zrshell::ZRGameViewController* controller, const ZRExternalObject& message, bool useView,
                      const ZRExternalObject& picturePath);

  // Not reached from the scripts. The picker pauses the game; its Cancel resumes it, its Done posts directly.
  void showAccountPicker(const std::string& message, const ZRExternalObject& picturePath,
                         std::vector<ZRPostAccount> accounts);
  // Posts to the service ("PostServiceURL") for `account`, the game paused until the answer, then tells the player
  // how it went in an alert.
  void postDirectly(const ZRPostAccount& account, const std::string& message, const ZRExternalObject& picturePath);
  ZRAccountSelectorController& accountSelector() { return *m_accountSelector; }

  // The sheet of the next request (made once, on first use); null: the platform has none. The player's sheet by
  // default, over an outbox in the player's data folder.
  void setSheetFactory(SheetFactory factory) { m_sheetFactory = std::move(factory); }
  ZRComposeSheet* sheet() const { return m_sheet.get(); }
  bool sheetShown() const { return m_sheetShown; }

 protected:
  void registerExternalFunctions() override;

 private:
  void showAlert(const std::string& title, const std::string& message, const std::vector<std::string>& buttons);
  void alertDismissed(const std::string& title, const std::string& button);
  void pause();
  void resume();

  SheetFactory m_sheetFactory;
  std::unique_ptr<ZRComposeSheet> m_sheet;
  std::unique_ptr<ZRAccountSelectorController> m_accountSelector;
  bool m_sheetShown = false;
  bool m_pausedByMe = false;
};

}  // namespace zrplugins
