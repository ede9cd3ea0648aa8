// 1,000 boxes falling into a container, stepped 600 times at 1/60 s: through the `physics` module from a script,
// and the same world stepped directly in C++. Prints both and their ratio (goal: at most 1.1).
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Definitions.h"
#include "PolygonVertices.h"
#include "Units.h"
#include "World.h"
#include "ZREngine.h"
#include "wrap_physics.h"

namespace {

// 600 steps at 1/60 s are 10 simulated seconds.
constexpr int kSteps = 600;
// 25 columns by 40 rows make the 1,000 boxes.
constexpr int kColumns = 25;
constexpr int kRows = 40;
constexpr double kBoxHalfSide = 5;  // pixels
// A spacing of 12 pixels around boxes 10 pixels wide leaves a 2-pixel gap between neighbours.
constexpr double kSpacing = 12;

// The scene in pixels, shared by the script and the C++ build so that both make the same world.
const char* const kScene = R"(
__lightuserdata_to_userdata = {}
function initEngine() end
COLUMNS, ROWS, HALF, SPACING = ...
local function body(world, kind, x, y, category, masks, boxes)
  local d = physics.BodyDefinition.new()
  d:setType(kind) d:setPosition(x, y) d:addCollisionCategory(category)
  local b = world:createBody(d)
  for _, box in ipairs(boxes) do
    local shape = physics.PolygonShape.new()
    if box[3] then
      local v = physics.VertexArray.new(4)
      v:addVertex(0, box[1] - box[3], box[2] - box[4]) v:addVertex(1, box[1] + box[3], box[2] - box[4])
      v:addVertex(2, box[1] + box[3], box[2] + box[4]) v:addVertex(3, box[1] - box[3], box[2] + box[4])
      shape:setVertexes(4, v)
    else
      shape:setAsBox(box[1], box[2])
    end
    local f = physics.FixtureDefinition.new()
    f:setShape(shape) f:setDensity(1) f:setFixtureID(1)
    for _, m in ipairs(masks) do f:addCollisionMaskCategory(m) end
    b:createFixture(f)
  end
end
function buildWorld()
  world = nil
  collectgarbage()
  world = physics.World.new(0, 500, true)
  body(world, 0, 0, 0, 1, { 2 }, { { 0, 0, 200, 10 }, { -200, -300, 10, 300 }, { 200, -300, 10, 300 } })
  for row = 0, ROWS - 1 do
    for column = 0, COLUMNS - 1 do
      body(world, 2, -150 + column * SPACING, -600 - row * SPACING, 2, { 1, 2 }, { { HALF, HALF } })
    end
  end
end
function stepWorld(steps)
  for _ = 1, steps do world:step(1 / 60, 8, 3) end
end
)";

// An engine state running the scene script.
class ScriptedScene {
 public:
  // The folder name carries the process ID, so two runs at the same time do not share a folder.
  ScriptedScene()
      : m_folder(std::filesystem::temp_directory_path() / ("zr-physics-bench-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(m_folder);
    // The scene is wrapped in a local function, so its `...` receives the constants: with these
    // values the last line reads scene(25, 40, 5, 12), and COLUMNS is 25, ROWS 40, HALF 5, SPACING
    // 12.
    std::ofstream(m_folder / "engine.lua")
        << "local function scene(...)\n"
        << kScene << "\nend\nscene(" << kColumns << ", " << kRows << ", " << kBoxHalfSide << ", " << kSpacing << ")\n";
    m_state = ZR_NewState();
    ZR_Init(m_state, m_folder.c_str(), nullptr);
  }
  ~ScriptedScene() {
    ZR_DestroyState(m_state);
    std::filesystem::remove_all(m_folder);
  }
  lua_State* L() const { return m_state->luaState; }

  // Every call passes one integer: stepWorld takes it as its step count, and buildWorld ignores
  // it. Errors are printed and popped so the stack stays balanced, and the run goes on.
  void call(const char* function, int argument = 0) {
    lua_State* L = m_state->luaState;
    lua_getglobal(L, function);
    lua_pushinteger(L, argument);
    if (lua_pcall(L, 1, 0, 0) != 0) {
      fprintf(stderr, "%s failed: %s\n", function, lua_tostring(L, -1));
      lua_pop(L, 1);
    }
  }

 private:
  std::filesystem::path m_folder;
  ZR_State* m_state = nullptr;
};

// The same world made in C++ through the module's native classes, with the same values in the same order.
void addBody(zr::physics::World& world, b2BodyType type, double x, double y, int32_t category,
             std::initializer_list<int32_t> masks, const std::vector<b2PolygonShape>& shapes) {
  // This follows the script's body(): type, position converted from pixels, collision category,
  // then one fixture per shape with density 1, fixture ID 1 and the masks.
  zr::physics::BodyDefinition definition;
  definition.def.type = type;
  definition.def.position = *zr::physics::metres(x, y);
  definition.record().addCollisionCategory(category);
  b2Body* body = world.createBody(definition);
  // Each shape is copied into the loop variable, so &shape points at a copy that is local to this
  // fixture.
  for (b2PolygonShape shape : shapes) {
    zr::physics::FixtureDefinition fixture(nullptr);
    fixture.def.density = 1;
    fixture.record().fixtureID = 1;
    for (int32_t mask : masks) fixture.record().addCollisionMaskCategory(mask);
    world.createFixture(body, fixture, &shape);
  }
}

b2PolygonShape centredBox(double halfSide) {
  b2PolygonShape shape;
  // The half side in metres is never smaller than kMinHalfExtent.
  float half = float(std::fmax(halfSide * zr::physics::kPixelsToMetres, zr::physics::kMinHalfExtent));
  shape.SetAsBox(half, half);
  return shape;
}

b2PolygonShape offsetBox(double x, double y, double halfWidth, double halfHeight) {
  // The corners go in the same order as the script's addVertex 0 to 3; for example, offsetBox(0,
  // 0, 200, 10) spans -200 to 200 by -10 to 10 pixels.
  const b2Vec2 corners[] = {
      *zr::physics::metres(x - halfWidth, y - halfHeight), *zr::physics::metres(x + halfWidth, y - halfHeight),
      *zr::physics::metres(x + halfWidth, y + halfHeight), *zr::physics::metres(x - halfWidth, y + halfHeight)};
  b2PolygonShape shape;
  zr::physics::setPolygonVertices(shape, corners, 4);
  return shape;
}

std::unique_ptr<zr::physics::World> buildDirectWorld(lua_State* L) {
  auto world = std::make_unique<zr::physics::World>(*zr::physics::metres(0, 500), true, L);
  // The static container is a floor and two walls at x = ±200 that reach from y = -600 to 0. Its
  // category is 1 and its mask is 2, so it collides with the boxes.
  addBody(*world, b2_staticBody, 0, 0, 1, {2},
          {offsetBox(0, 0, 200, 10), offsetBox(-200, -300, 10, 300), offsetBox(200, -300, 10, 300)});
  // Rows are the outer loop and columns the inner one, as in the script, so both worlds create
  // their bodies in the same order. Boxes start above the walls, from y = -600 up to -1068.
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      addBody(*world, b2_dynamicBody, -150 + column * kSpacing, -600 - row * kSpacing, 2, {1, 2},
              {centredBox(kBoxHalfSide)});
  return world;
}

// The sum of every body's position: equal for both worlds when they simulate alike.
double positionSum(b2World& world) {
  // main compares the sums with ==, so any difference in the bodies' float positions shows up as
  // "no".
  double sum = 0;
  for (b2Body* body = world.GetBodyList(); body; body = body->GetNext())
    sum += body->GetPosition().x + body->GetPosition().y;
  return sum;
}

// The fastest run of each: the machine's other work only ever adds time.
double g_scriptSeconds = 1e30;
// 1e30 means "not measured yet"; main prints the ratio only after both have been lowered.
double g_directSeconds = 1e30;
double g_scriptPositions = 0;
double g_directPositions = 0;

template <class Step>
double timed(Step step) {
  auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_StepThroughModule(benchmark::State& state) {
  ScriptedScene scene;
  for (auto _ : state) {
    // buildWorld drops the previous world and collects garbage before it builds, and this happens
    // outside the timed part. Only the stepping is timed, through manual time.
    scene.call("buildWorld");
    double seconds = timed([&] { scene.call("stepWorld", kSteps); });
    state.SetIterationTime(seconds);
    g_scriptSeconds = std::min(g_scriptSeconds, seconds);
    lua_getglobal(scene.L(), "world");
    // worldArg reads stack index 1, which is the global world just pushed onto this state's
    // otherwise empty stack.
    g_scriptPositions = positionSum(*zr::physics::worldArg(scene.L(), 1));
    lua_pop(scene.L(), 1);
  }
}

void BM_StepDirectly(benchmark::State& state) {
  // This bare state exists only to hold the world's script references; they are released each
  // iteration, before the world is destroyed.
  lua_State* L = luaL_newstate();
  for (auto _ : state) {
    auto world = buildDirectWorld(L);
    double seconds = timed([&] {
      for (int i = 0; i < kSteps; ++i) world->Step(1.0f / 60, 8, 3);
    });
    state.SetIterationTime(seconds);
    g_directSeconds = std::min(g_directSeconds, seconds);
    g_directPositions = positionSum(*world);
    world->releaseScriptReferences(L);
  }
  lua_close(L);
}

// Iterations(1) makes each repetition one build and one 600-step run; of the three repetitions,
// the globals keep the fastest.
BENCHMARK(BM_StepThroughModule)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_StepDirectly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  // The repetitions of the two alternate, so that a change in the machine's load reaches both alike.
  std::vector<char*> arguments(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // The flag goes in after argv[0], ahead of the user's own flags. argv points into `arguments`
  // and `interleave`, and both live until main returns.
  arguments.insert(arguments.begin() + 1, interleave.data());
  argc = int(arguments.size());
  argv = arguments.data();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // For example, 110 ms through the module and 100 ms directly give a ratio of 1.100, right at the
  // goal.
  if (g_scriptSeconds < 1e30 && g_directSeconds < 1e30)
    printf("1,000 boxes, 600 steps, fastest run: module %.1f ms, direct %.1f ms, ratio %.3f (goal: at most 1.1)\n",
           g_scriptSeconds * 1e3, g_directSeconds * 1e3, g_scriptSeconds / g_directSeconds);
  // The positions come from the last run of each benchmark.
  printf("both worlds end alike: %s\n", g_scriptPositions == g_directPositions ? "yes" : "no");
  return 0;
}
