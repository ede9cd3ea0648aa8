// The metrics tags of the plug-ins: each goes to the shared metrics session, or to the recorder a test puts in
// its place.
#pragma once

#include <functional>
#include <string>

#include "TallyraRecords.h"

namespace zrplugins {

using PluginTagRecorder = std::function<void(const std::string& name, const zrtelemetry::Attributes& attributes)>;

// Main thread. Tags `name` with `attributes`.
void tagPluginEvent(const std::string& name, const zrtelemetry::Attributes& attributes);
// Replaces the metrics session (an empty recorder: the session again).
void setPluginTagRecorder(PluginTagRecorder recorder);

}  // namespace zrplugins
