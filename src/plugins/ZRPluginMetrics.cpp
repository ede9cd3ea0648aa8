/*
 * Plug-in metrics tags go through one replaceable recorder; while none is set, each tag goes to
 * the shared metrics session.
 */
#include "ZRPluginMetrics.h"

#include "TallyraSession.h"

namespace zrplugins {

namespace {

// A function-local static, so the recorder exists on first use.
PluginTagRecorder& recorder() {
  static PluginTagRecorder instance;
  return instance;
}

}  // namespace

void tagPluginEvent(const std::string& name, const zrtelemetry::Attributes& attributes) {
  if (recorder()) {
    recorder()(name, attributes);
    return;
  }
  zrtelemetry::TallyraSession::sharedTallyraSession().tagEvent(name, &attributes);
}

void setPluginTagRecorder(PluginTagRecorder replacement) { recorder() = std::move(replacement); }

}  // namespace zrplugins
