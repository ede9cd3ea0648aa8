// One frame of a space of 10,000 nodes whose x, y and rotation ports the scripts set (marking) and the space's
// computation then pulls, next to the same number of plain Lua table writes and C function calls.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include "PeerReporter.h"
#include "SGPorts.h"
#include "wrap_scenegraph.h"
#include "ZRSceneGraph.h"

namespace {

constexpr int kNodes = 10000;

// A render node with the three inputs a sprite moves by. Like a sprite, it is computed by its space every frame
// and reads its inputs into its drawing state only when they changed.
class MovingNode : public SGRenderNode {
 public:
  MovingNode() {
    addInputPort(&x, SGPortValueType::NUMBER);
    addInputPort(&y, SGPortValueType::NUMBER);
    addInputPort(&rotation, SGPortValueType::NUMBER);
  }
  void compute() override {
    if (!isDirty()) return;
    setDirty(false);
    m_x = x.numberValue();
    m_y = y.numberValue();
    m_rotation = rotation.numberValue();
  }
  SGPort* portForID(SGPortID id) override {
    switch (id) {
      case SGPortID::x: return &x;
      case SGPortID::y: return &y;
      case SGPortID::rotation: return &rotation;
      default: return nullptr;
    }
  }

  SGNumberPort x;
  SGNumberPort y;
  SGNumberPort rotation;

 private:
  float m_x = 0.0f;
  float m_y = 0.0f;
  float m_rotation = 0.0f;
};

float g_stored = 0.0f;

// The baseline's C function: stores one number, as a native setter would.
int storeNumber(lua_State* L) {
  g_stored = static_cast<float>(lua_tonumber(L, 1));
  return 0;
}

const char* const kFrames = R"lua(
  local N = ...
  plain = {}
  for i = 1, N do plain[i] = { x = 0, y = 0, rotation = 0 } end

  function sceneFrame(t)
    for i = 1, N do
      local node = nodes[i]
      node.x:setValue(t + i, true)
      node.y:setValue(t - i, true)
      node.rotation:setValue(t * 0.5, true)
    end
    scene:render()
  end

  function plainFrame(t)
    local store = storeNumber
    for i = 1, N do
      local node = plain[i]
      node.x = t + i
      store(t + i)
      node.y = t - i
      store(t - i)
      node.rotation = t * 0.5
      store(t * 0.5)
    end
  end
)lua";

class Frames {
 public:
  Frames() : L(luaL_newstate()) {
    luaL_openlibs(L);
    luaopen_scenegraph(L);
    lua_register(L, "storeNumber", storeNumber);
    luaL_dostring(L, "scene = scenegraph.scene.new() nodes = {}");
    lua_getglobal(L, "scene");
    SGScene* scene = zr::scenegraph::sceneArg(L, 1);
    lua_pop(L, 1);
    lua_getglobal(L, "nodes");
    for (int i = 1; i <= kNodes; ++i) {
      auto* node = new MovingNode();
      scene->defaultSpace().addNode(node);
      zr::scenegraph::pushNode(L, node);
      lua_rawseti(L, -2, i);
    }
    lua_pop(L, 1);
    if (luaL_loadstring(L, kFrames) != 0) abort();
    lua_pushinteger(L, kNodes);
    lua_call(L, 1, 0);
  }
  ~Frames() {
    luaL_dostring(L, "scene:delete()");
    lua_close(L);
  }
  void frame(const char* function, double t) {
    lua_getglobal(L, function);
    lua_pushnumber(L, t);
    lua_call(L, 1, 0);
  }

 private:
  lua_State* L;
};

Frames& frames() {
  static Frames shared;
  return shared;
}

void runFrames(benchmark::State& state, const char* function) {
  Frames& f = frames();
  double t = 0.0;
  for (auto _ : state) f.frame(function, t += 1.0);
  state.counters["port sets"] = benchmark::Counter(3.0 * kNodes, benchmark::Counter::kIsIterationInvariantRate);
}

void SceneFrame(benchmark::State& state) { runFrames(state, "sceneFrame"); }
void PlainLuaFrame(benchmark::State& state) { runFrames(state, "plainFrame"); }

BENCHMARK(SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->DisplayAggregatesOnly(true);
BENCHMARK(PlainLuaFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7)->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return zrbench::runWithRatio(argc, argv, "SceneFrame", "PlainLuaFrame", 3.0); }
