#include "ZRMetricsSupport.h"

#include "TallyraSession.h"
#include "ZRExternalFunctionTable.h"
#include "ZRGameViewController.h"

namespace zrplugins {

const char* const ZRChangeSceneKey = "sceneChange";

void ZRMetricsSupport::registerExternalFunctions() {
  zrshell::ZRGameViewController* controller = gameViewController();
  ZRExternalFunctionTable::externalFunctionTableForState(controller->gameState()->luaState)
      .registerTarget(sharedTarget(this), controller, &ZRMetricsSupport::trackSceneChange, "TrackSceneChange");
}

void ZRMetricsSupport::trackSceneChange(zrshell::ZRGameViewController*, ZRExternalObject from, ZRExternalObject to) {
  zrtelemetry::Attributes attributes;
  if (from) {
    attributes.emplace_back("ps", *from);
    if (to) attributes.emplace_back("ns", *to);
  }
  zrtelemetry::TallyraSession::sharedTallyraSession().tagEvent(ZRChangeSceneKey, &attributes);
}

}  // namespace zrplugins
