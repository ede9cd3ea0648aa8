// The more-games plug-in ("showMoreGame"): "ShowMoreGames" hands the request to its delegate, when one is set.
// The player sets none, so the operation does nothing; the Info.plist's "MoregamesProvider" is kept as read.
#pragma once

#include <memory>
#include <string>

#include "ZRPluginManager.h"
#include "ZRPluginSupport.h"

namespace zrplugins {

extern const char* const ZRMoreGamesAdType;  // "MoregamesProvider"

class ZRMoreGamesDelegate {
 public:
  virtual ~ZRMoreGamesDelegate() = default;
  virtual void showMoreGames(zrshell::ZRGameViewController* context) = 0;
};

class ZRMoreGamesSupport : public zrshell::ZRPluginSupport {
 public:
  ZRMoreGamesSupport(zrshell::ZRGameViewController* controller, zrshell::ZRPluginManager& manager);
  static const char* pluginIdentifier() { return "showMoreGame"; }

  void showMoreGames(zrshell::ZRGameViewController* context);

  void setDelegate(std::unique_ptr<ZRMoreGamesDelegate> delegate) { m_delegate = std::move(delegate); }
  const std::string& moreGamesAdType() const { return m_moreGamesAdType; }

 protected:
  void registerExternalFunctions() override;

 private:
  std::unique_ptr<ZRMoreGamesDelegate> m_delegate;
  std::string m_moreGamesAdType;
};

}  // namespace zrplugins
