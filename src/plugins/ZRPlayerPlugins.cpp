#include "ZRPlayerPlugins.h"

#include "ZRBannerAdSupport.h"
#include "ZRBuzzSupport.h"
#include "ZRFullScreenAdManager.h"
#include "ZRGameCenterSupport.h"
#include "ZRKeyboardInputSupport.h"
#include "ZRMetricsSupport.h"
#include "ZRMoreGamesSupport.h"
#include "ZROS7InAppPurchaseSupport.h"
#include "ZROpenURLSupport.h"
#include "ZRPostSupport.h"

namespace zrplugins {

const std::vector<zrshell::ZRPluginFactory>& playerPluginFactories() {
  static const std::vector<zrshell::ZRPluginFactory> factories = {
      zrshell::ZRPluginFactory::of<ZROpenURLSupport>(),
      zrshell::ZRPluginFactory::of<ZRKeyboardInputSupport>(),
      zrshell::ZRPluginFactory::of<ZRMetricsSupport>(),
      zrshell::ZRPluginFactory::of<ZRBuzzSupport>(),
      zrshell::ZRPluginFactory::of<ZRFullScreenAdManager>(),
      zrshell::ZRPluginFactory::of<ZRBannerAdSupport>(),
      zrshell::ZRPluginFactory::of<ZRGameCenterSupport>(),
      zrshell::ZRPluginFactory::of<ZROS7InAppPurchaseSupport>(),
      zrshell::ZRPluginFactory::of<ZRMoreGamesSupport>(),
      zrshell::ZRPluginFactory::of<ZRPostSupport>(),
  };
  return factories;
}

}  // namespace zrplugins
