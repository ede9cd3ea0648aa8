// The player's plug-ins, in the order the game view controller's plug-in manager creates them.
#pragma once

#include <vector>

#include "ZRPluginManager.h"

namespace zrplugins {

const std::vector<zrshell::ZRPluginFactory>& playerPluginFactories();

}  // namespace zrplugins
