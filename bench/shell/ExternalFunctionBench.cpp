// A script calling a plug-in operation through `callbacks.callExternalFunction` next to the same call made through a
// bare C function that reads the same arguments and calls the same method: 1000 calls per iteration from a Lua loop.
// Goal: the bridge takes at most 3x the time of the bare call.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <string>

#include "BenchSupport.h"
#include "PeerReporter.h"
#include "ZRExternalFunctionTable.h"

namespace {

constexpr int kCallsPerIteration = 1000;

struct Context {};

// An operation shaped like the player's own (a number and a flag after the context).
class BannerPlugin {
 public:
  void showBanner(Context*, int64_t which, bool animated) {
    shown += which;
    if (animated) ++animations;
  }
  int64_t shown = 0;
  int64_t animations = 0;
};

Context g_context;
std::shared_ptr<BannerPlugin> g_plugin = std::make_shared<BannerPlugin>();

int bareShowBanner(lua_State* L) {
  g_plugin->showBanner(&g_context, lua_tointeger(L, 2), lua_toboolean(L, 3));
  return 0;
}

const char* const kEngine = R"(
function initEngine() end
function callLoop(f, n) for _ = 1, n do f('ShowBanner', 1, true) end end
)";

zrbench::BenchEngine& engine() {
  static zrbench::BenchEngine instance(kEngine);
  return instance;
}

void callInLoop(benchmark::State& state, const char* function) {
  zrbench::runScriptLoop(state, engine(),
                         "local f = " + std::string(function) + " return function() callLoop(f, " +
                             std::to_string(kCallsPerIteration) + ") end",
                         kCallsPerIteration);
}

void Bridge(benchmark::State& state) { callInLoop(state, "callbacks.callExternalFunction"); }
void BareCFunction(benchmark::State& state) { callInLoop(state, "bareShowBanner"); }

BENCHMARK(Bridge)->Apply(zrbench::repeatFastest);
BENCHMARK(BareCFunction)->Apply(zrbench::repeatFastest);

}  // namespace

int main(int argc, char** argv) {
  zrbench::BenchEngine& bench = engine();
  bench.state()->callbacks.callExternalFunction = callExternalFunction;
  lua_register(bench.L(), "bareShowBanner", bareShowBanner);
  ZRExternalFunctionTable::externalFunctionTableForState(bench.L())
      .registerTarget(g_plugin, &g_context, &BannerPlugin::showBanner, "ShowBanner");
  return zrbench::runWithRatio(argc, argv, "Bridge", "BareCFunction", 3.0);
}
