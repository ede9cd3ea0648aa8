// The vibration plug-in ("Buzz"): "StartBuzz" vibrates the device (ZRVibrator.h); a machine that cannot vibrate
// ignores it.
#pragma once

#include "ZRPluginSupport.h"

namespace zrplugins {

class ZRBuzzSupport : public zrshell::ZRPluginSupport {
 public:
  using ZRPluginSupport::ZRPluginSupport;
  static const char* pluginIdentifier() { return "Buzz"; }

  void buzzDevice(zrshell::ZRGameViewController* context);

 protected:
  void registerExternalFunctions() override;
};

}  // namespace zrplugins
