// The scene-metrics plug-in ("metrics"): "TrackSceneChange" (from, to) tags "sceneChange" on the metrics session
// with the attributes "ps" (the scene left) and "ns" (the scene entered). The attributes stop at the first name
// missing: without the scene left there are none.
#pragma once

#include "ZRExternalFunctionTypes.h"
#include "ZRPluginSupport.h"

namespace zrplugins {

extern const char* const ZRChangeSceneKey;  // "sceneChange"

class ZRMetricsSupport : public zrshell::ZRPluginSupport {
 public:
  using ZRPluginSupport::ZRPluginSupport;
  static const char* pluginIdentifier() { return "metrics"; }

  void trackSceneChange(zrshell::ZRGameViewController* context, ZRExternalObject from, ZRExternalObject to);

 protected:
  void registerExternalFunctions() override;
};

}  // namespace zrplugins
