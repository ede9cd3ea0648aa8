#include "ZRMoreGamesSupport.h"

#include "ZRBundle.h"
#include "ZRExternalFunctionTable.h"
#include "ZRGameViewController.h"
#include "ZRPropertyList.h"

namespace zrplugins {

const char* const ZRMoreGamesAdType = "MoregamesProvider";

ZRMoreGamesSupport::ZRMoreGamesSupport(zrshell::ZRGameViewController* controller, zrshell::ZRPluginManager&)
    : ZRPluginSupport(controller), m_moreGamesAdType(zrplatform::mainBundleInfo().string(ZRMoreGamesAdType).value_or("")) {}

void ZRMoreGamesSupport::registerExternalFunctions() {
  zrshell::ZRGameViewController* controller = gameViewController();
  ZRExternalFunctionTable::externalFunctionTableForState(controller->gameState()->luaState)
      .registerTarget(sharedTarget(this), controller, &ZRMoreGamesSupport::showMoreGames, "ShowMoreGames");
}

void ZRMoreGamesSupport::showMoreGames(zrshell::ZRGameViewController* context) {
  if (m_delegate) m_delegate->showMoreGames(context);
}

}  // namespace zrplugins
