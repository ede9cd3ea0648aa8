/*
 * Registers StartBuzz on the game's Lua function table, bound to this plug-in and its controller,
 * and answers it by vibrating the device.
 */
#include "ZRBuzzSupport.h"

#include "ZRExternalFunctionTable.h"
#include "ZRGameViewController.h"
#include "ZRVibrator.h"

namespace zrplugins {

void ZRBuzzSupport::registerExternalFunctions() {
  zrshell::ZRGameViewController* controller = gameViewController();
  ZRExternalFunctionTable::externalFunctionTableForState(controller->gameState()->luaState)
      .registerTarget(sharedTarget(this), controller, &ZRBuzzSupport::buzzDevice, "StartBuzz");
}

void ZRBuzzSupport::buzzDevice(zrshell::ZRGameViewController*) { zrshell::vibrateDevice(); }

}  // namespace zrplugins
