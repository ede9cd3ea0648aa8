// Frames of moving, rotating 32 × 32 textured sprites at 800 × 600 drawn the way the player draws a game: the
// engine script sets each sprite's x, y and angle through the `scenegraph` module in its update, renders its scene
// (computation, then the ES 2.0 render manager), and the frame is finished before the next begins, so that its time
// holds all of its drawing, as the figures kept below were taken.
// Beside it, a baseline written here draws the same frame with the fewest GL calls: one buffer streamed per frame
// and one draw per texture. Printed: each count against the baseline, the script's port sets for 10,000 sprites,
// and the 5,000-sprite frame against the same frame measured before the manager streamed its vertices; each frame
// also reports its page faults (the heap handed back and taken again) and the main thread's processor time in the
// sets and in the scene's render. A level is timed once it has settled: the JIT has compiled nothing for some
// frames in a row. The same game is also played as a bundle by the headless player in processes of their own
// (SpritePlayerRun.h), whose frames (the driver drawing one while the next is computed) and page faults are printed
// beside this program's.
#include <FreeImage.h>
#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <lua.hpp>
#include <sys/resource.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PeerReporter.h"
#include "SGDrawHelpers.h"
#include "SGRenderManagerES2.h"
#include "SGRendererSwitch.h"
#include "SGTextureUpload.h"
#include "SpritePlayerRun.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kSpriteSize = 32;
constexpr int kTextures = 4;
const int kCounts[] = {1000, 5000, 20000};
constexpr int kSetsCount = 10000;
constexpr double kSetsGoalMilliseconds = 1.0;
constexpr double kBaselineGoal = 1.2;
constexpr double kBeforeGoal = 0.6;
// The 5,000-sprite frame through the player's path before the render manager streamed its vertices and merged its
// draws, and before the script's sets went through the FFI: main at 704570e built with this benchmark, on an idle
// 8-core machine, Mesa llvmpipe, the median of four runs. The time depends on how busy the machine is, so the frame
// is also given as a multiple of the fewest-GL-calls frame measured beside it (1.53x to 1.73x in those runs), which
// the comparison below uses.
constexpr double kBeforeMilliseconds5000 = 19.4;
constexpr double kBeforeOverBaseline5000 = 1.65;

// The motion, the same in the script and in the baseline: sprite i (from 0) starts at ((37 i) mod 800,
// (53 i) mod 600) turned by (11 i) mod 360 degrees, and each frame moves by (1 + i mod 5, 1 + i mod 3) and turns by
// 1 + i mod 7 degrees, wrapping around the screen and the circle.
class Motion {
 public:
  explicit Motion(int count) {
    for (int i = 0; i < count; ++i) {
      m_sprites.push_back({static_cast<double>(i * 37 % kWidth), static_cast<double>(i * 53 % kHeight),
                           static_cast<double>(i * 11 % 360), static_cast<double>(1 + i % 5),
                           static_cast<double>(1 + i % 3), static_cast<double>(1 + i % 7)});
    }
  }
  void step() {
    for (Sprite& s : m_sprites) {
      s.x = wrapped(s.x + s.dx, kWidth);
      s.y = wrapped(s.y + s.dy, kHeight);
      s.angle = wrapped(s.angle + s.turn, 360);
    }
  }
  struct Sprite {
    double x, y, angle, dx, dy, turn;
  };
  const std::vector<Sprite>& sprites() const { return m_sprites; }

 private:
  static double wrapped(double value, double limit) { return value >= limit ? value - limit : value; }
  std::vector<Sprite> m_sprites;
};
// Sprites are grouped by texture in drawing order, as a game's layers group them.
int textureOf(int i, int count) { return i * kTextures / count; }

const char* const kEngineScript = R"lua(
function initEngine() end

-- Trace events of the JIT so far (a trace started, stopped or aborted, the code flushed).
jitEvents = 0
jit.attach(function() jitEvents = jitEvents + 1 end, "trace")

local SG = scenegraph
local scene, sprites, count = nil, {}, 0
local width, height = 800, 600

function projectGetImageLoadInfo(name) return imageFolder .. "/" .. name .. ".png", false end
project = { pathForImage = function(self, name) return imageFolder .. "/" .. name .. ".png" end }

function build(n, textures)
  if scene then scene:delete() end
  assets = assets or assetManager.new()
  scene = SG.scene.new(nil, assets)
  local space = scene:createSpace(SG.ortho2DSpace)
  space.width:setValue(width, true)
  space.height:setValue(height, true)
  space.near:setValue(-1, true)
  space.far:setValue(1, true)
  space:createNode(SG.clearNode)
  local images = {}
  for t = 1, textures do
    local loader = space:createNode(SG.imageLoaderNode)
    loader.name:setValue("sprite" .. t, true)
    images[t] = loader.asset
  end
  sprites, count = {}, n
  xs, ys, angles, dxs, dys, turns = {}, {}, {}, {}, {}, {}
  for i = 0, n - 1 do
    local sprite = space:createNode(SG.spriteNode)
    sprite.width:setValue(32, true)
    sprite.height:setValue(32, true)
    sprite.image:setValue(images[math.floor(i * textures / n) + 1])
    sprites[i + 1] = sprite
    xs[i + 1], ys[i + 1], angles[i + 1] = i * 37 % width, i * 53 % height, i * 11 % 360
    dxs[i + 1], dys[i + 1], turns[i + 1] = 1 + i % 5, 1 + i % 3, 1 + i % 7
  end
  setsSeconds, renderSeconds = 0, 0
end

-- Steps every sprite and sets its three ports; with `still`, sets them where they are.
local function move(still)
  for i = 1, count do
    local x, y, angle = xs[i], ys[i], angles[i]
    if not still then
      x, y, angle = x + dxs[i], y + dys[i], angle + turns[i]
      if x >= width then x = x - width end
      if y >= height then y = y - height end
      if angle >= 360 then angle = angle - 360 end
      xs[i], ys[i], angles[i] = x, y, angle
    end
    local sprite = sprites[i]
    sprite.x:setValue(x, true)
    sprite.y:setValue(y, true)
    sprite.angle:setValue(angle, true)
  end
end

function update(dt)
  local start = benchClock()
  move(false)
  local moved = benchClock()
  scene:render()
  setsSeconds = setsSeconds + (moved - start)
  renderSeconds = renderSeconds + (benchClock() - moved)
end

-- Where the sets' time goes, over `frames` frames, in milliseconds a frame: the three port lookups alone right
-- after the scene was drawn; the sets made again at once, with what they touch still in the caches; and as many
-- sets made on the first sprite alone, which stays in the nearest cache: the sets' own work.
function probeSets(frames)
  local lookups, warm, alone, sink = 0, 0, 0, nil
  local first = sprites[1]
  for f = 1, frames do
    scene:render()
    benchFinish()
    local start = benchClock()
    for i = 1, count do
      local sprite = sprites[i]
      sink = sprite.x
      sink = sprite.y
      sink = sprite.angle
    end
    lookups = lookups + (benchClock() - start)
    move(false)
    start = benchClock()
    move(true)
    warm = warm + (benchClock() - start)
    start = benchClock()
    for i = 1, count do
      first.x:setValue(xs[i], true)
      first.y:setValue(ys[i], true)
      first.angle:setValue(angles[i], true)
    end
    alone = alone + (benchClock() - start)
  end
  return lookups * 1000 / frames, warm * 1000 / frames, alone * 1000 / frames
end
)lua";

// What makes the script above a game bundle the player plays: the game's size, its scene built when the game
// loads (`spriteCount` sprites of `textureCount` images, set before it) and drawn by its update, the frames counted.
const char* const kBundleGame = R"lua(
game = { attributes = { displaySize = { width = { value = 800 }, height = { value = 600 } } } }
imageFolder = "."
benchClock = os.clock
frames = 0

function loadProject(path) end
function loadInitialScene() build(spriteCount, textureCount) end
function play() end

local drawFrame = update
function update(dt)
  drawFrame(dt)
  frames = frames + 1
end
)lua";

// The main thread's processor time, in seconds: what its own work costs, whatever else the machine runs.
double threadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

int benchClock(lua_State* L) {
  lua_pushnumber(L, threadSeconds());
  return 1;
}

// Waits for the frame drawn so far, as the end of a frame does.
int benchFinish(lua_State*) {
  glFinish();
  return 0;
}

// A 32 × 32 RGBA PNG of one colour with a transparent rim, so blending shows at the sprites' edges.
bool writeSpriteImage(const std::string& path, int index) {
  FIBITMAP* bitmap = FreeImage_Allocate(kSpriteSize, kSpriteSize, 32);
  if (!bitmap) return false;
  for (int y = 0; y < kSpriteSize; ++y) {
    BYTE* line = FreeImage_GetScanLine(bitmap, y);
    for (int x = 0; x < kSpriteSize; ++x, line += 4) {
      const bool rim = x == 0 || y == 0 || x == kSpriteSize - 1 || y == kSpriteSize - 1;
      line[FI_RGBA_RED] = static_cast<BYTE>(60 * index + 40);
      line[FI_RGBA_GREEN] = static_cast<BYTE>(4 * x + 100);
      line[FI_RGBA_BLUE] = static_cast<BYTE>(4 * y + 60);
      line[FI_RGBA_ALPHA] = rim ? 0 : 255;
    }
  }
  const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), PNG_DEFAULT);
  FreeImage_Unload(bitmap);
  return saved;
}

// The kTextures sprite images, "sprite1.png" on, in `folder`; ends the program when they cannot be written.
void writeSpriteImages(const std::filesystem::path& folder) {
  for (int t = 1; t <= kTextures; ++t) {
    if (!writeSpriteImage((folder / ("sprite" + std::to_string(t) + ".png")).string(), t)) {
      fprintf(stderr, "cannot write the sprite images\n");
      std::exit(1);
    }
  }
}

// A bundle of the sprite game with `count` sprites, for the player to play.
void writeSpriteBundle(const std::filesystem::path& folder, int count) {
  std::ofstream(folder / "Info.plist")
      << "<plist><dict><key>CFBundleIdentifier</key><string>bench.sprites</string></dict></plist>";
  std::ofstream(folder / "engine.lua") << "spriteCount, textureCount = " << count << ", " << kTextures << "\n"
                                       << kEngineScript << kBundleGame;
  std::ofstream(folder / "sprites.gameproj");
  writeSpriteImages(folder);
}

// The GL state the player's view sets before the first frame.
void prepareView() {
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glViewport(0, 0, kWidth, kHeight);
}

class Game {
 public:
  Game() : m_engine(kEngineScript) {
    lua_State* L = m_engine.L();
    lua_register(L, "benchClock", benchClock);
    lua_register(L, "benchFinish", benchFinish);
    lua_pushstring(L, m_images.path().c_str());
    lua_setglobal(L, "imageFolder");
    writeSpriteImages(m_images.path());
  }
  void build(int count) {
    m_engine.run("build(" + std::to_string(count) + ", " + std::to_string(kTextures) + ")");
  }
  void frame() {
    ZR_Update(m_engine.state(), 1.0 / 60.0);
    glFinish();
  }
  struct SetsProbe {
    double lookups = -1, warm = -1, alone = -1;
  };
  // What probeSets measures, over `frames` frames.
  SetsProbe probeSets(int frames) {
    lua_State* L = m_engine.L();
    lua_getglobal(L, "probeSets");
    lua_pushinteger(L, frames);
    lua_call(L, 1, 3);
    SetsProbe probe{lua_tonumber(L, -3), lua_tonumber(L, -2), lua_tonumber(L, -1)};
    lua_pop(L, 3);
    glFinish();
    return probe;
  }
  // The main thread's processor time spent so far in the script's sets ("setsSeconds") or in its scene's render
  // ("renderSeconds").
  double seconds(const char* which) { return numberGlobal(which); }
  // How many trace events the JIT has had so far.
  double jitEvents() { return numberGlobal("jitEvents"); }

 private:
  double numberGlobal(const char* name) {
    lua_State* L = m_engine.L();
    lua_getglobal(L, name);
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
  }

  zrbench::TempFolder m_images;
  zrbench::BenchEngine m_engine;
};

// Minor page faults of the process so far: memory the C library or the driver handed back and takes again.
long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The main thread's processor time over every repetition of a benchmark, and its frames.
struct MainThreadTime {
  double seconds = 0;
  long frames = 0;
  double millisecondsPerFrame() const { return frames > 0 ? seconds * 1000.0 / static_cast<double>(frames) : -1; }
};
// By path ("player" or "baseline") and sprite count.
std::map<std::pair<std::string, int>, MainThreadTime> g_mainThread;

// Reports the page faults per frame of the frames just timed, and adds their main thread's processor time to the
// benchmark's.
class FrameCosts {
 public:
  FrameCosts(benchmark::State& state, MainThreadTime* total)
      : m_state(state), m_total(total), m_faults(minorFaults()), m_seconds(threadSeconds()) {}
  ~FrameCosts() {
    if (m_state.iterations() == 0) return;
    m_state.counters["faults/frame"] =
        static_cast<double>(minorFaults() - m_faults) / static_cast<double>(m_state.iterations());
    m_total->seconds += threadSeconds() - m_seconds;
    m_total->frames += static_cast<long>(m_state.iterations());
  }
  FrameCosts(const FrameCosts&) = delete;
  FrameCosts& operator=(const FrameCosts&) = delete;

 private:
  benchmark::State& m_state;
  MainThreadTime* m_total;
  long m_faults;
  double m_seconds;
};

Game* g_game = nullptr;
// Per sprite count, the main thread's processor time a frame in the script's sets and in the scene's render, in
// milliseconds, from the last run.
struct FrameSplit {
  double sets = -1, render = -1;
};
std::map<int, FrameSplit> g_splits;
// The sets of the kSetsCount frame: in the frame, then the lookups alone and the sets again at once (probeSets).
double g_setsMilliseconds = -1;
Game::SetsProbe g_setsProbe;

// The frames a level settles in, and the script's sets in them after the first, in milliseconds a frame.
struct Settling {
  int frames = 0;
  double setsMilliseconds = -1;
};
Settling g_setsSettling;

// Plays the level just built until the JIT has compiled nothing for kQuietFrames frames in a row (at most
// kSettlingFrames frames): the first frame loads the images, makes the port tables and the sprites' first
// drawing; the render that follows flushes the code compiled meanwhile, and the JIT compiles the script's loop
// again, then each of its branches as it turns hot (sprites wrapping round the screen), over some tens of frames.
// What follows is timed: the frames of a game in play.
constexpr int kQuietFrames = 20;
Settling settle() {
  constexpr int kSettlingFrames = 600;
  Settling settling;
  g_game->frame();
  const double setsAfterFirst = g_game->seconds("setsSeconds");
  int quiet = 0;
  for (settling.frames = 1; settling.frames < kSettlingFrames && quiet < kQuietFrames; ++settling.frames) {
    const double events = g_game->jitEvents();
    g_game->frame();
    quiet = g_game->jitEvents() == events ? quiet + 1 : 0;
  }
  settling.setsMilliseconds =
      (g_game->seconds("setsSeconds") - setsAfterFirst) * 1000.0 / static_cast<double>(settling.frames - 1);
  return settling;
}

void ThroughThePlayer(benchmark::State& state, int count) {
  g_game->build(count);
  const Settling settling = settle();
  const double setsBefore = g_game->seconds("setsSeconds");
  const double renderBefore = g_game->seconds("renderSeconds");
  long frames = 0;
  {
    FrameCosts costs(state, &g_mainThread[{"player", count}]);
    for (auto _ : state) {
      g_game->frame();
      ++frames;
    }
  }
  if (count == kSetsCount && frames > 0) {
    g_setsMilliseconds = (g_game->seconds("setsSeconds") - setsBefore) * 1000.0 / static_cast<double>(frames);
    g_setsProbe = g_game->probeSets(10);
    g_setsSettling = settling;
  }
  if (frames > 0) {
    // Processor time of the main thread a frame, in milliseconds: the script's sets, and the scene's render (its
    // computation and the manager, the driver's vertex work included).
    const FrameSplit split{(g_game->seconds("setsSeconds") - setsBefore) * 1000.0 / static_cast<double>(frames),
                           (g_game->seconds("renderSeconds") - renderBefore) * 1000.0 / static_cast<double>(frames)};
    state.counters["sets ms"] = split.sets;
    state.counters["render ms"] = split.render;
    g_splits[count] = split;
  }
}

// The baseline's GL objects: the manager's program, a static index buffer of two triangles per sprite, one
// vertex buffer refilled every frame, and the textures.
class Baseline {
 public:
  explicit Baseline(int count) : m_count(count), m_motion(count) {
    glGenBuffers(1, &m_vertices);
    glGenBuffers(1, &m_indices);
    // Sprites of one texture number at most 20,000 / kTextures, which 16-bit indices reach.
    std::vector<GLushort> indices;
    for (int quad = 0; quad < 16384; ++quad) {
      const auto v = static_cast<GLushort>(quad * 4);
      for (GLushort index : {v, GLushort(v + 1), GLushort(v + 2), GLushort(v + 2), GLushort(v + 1), GLushort(v + 3)})
        indices.push_back(index);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    std::vector<uint8_t> texels(kSpriteSize * kSpriteSize * 4, 200);
    for (GLuint& texture : m_textures)
      texture = SGUploadTexture(GL_RGBA, GL_UNSIGNED_BYTE, kSpriteSize, kSpriteSize, texels.data());
  }
  ~Baseline() {
    glDeleteBuffers(1, &m_vertices);
    glDeleteBuffers(1, &m_indices);
    glDeleteTextures(kTextures, m_textures);
  }

  void frame() {
    const int count = m_count;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    m_motion.step();
    // x, y, s, t for the four corners of each sprite, as a triangle strip orders them.
    m_data.resize(static_cast<size_t>(count) * 16);
    const float h = kSpriteSize / 2.0f;
    for (int i = 0; i < count; ++i) {
      const Motion::Sprite& sprite = m_motion.sprites()[static_cast<size_t>(i)];
      float sine = 0, cosine = 1;
      sincos_d(static_cast<float>(sprite.angle), &sine, &cosine);
      const float x = static_cast<float>(sprite.x) + 0.5f, y = static_cast<float>(sprite.y) + 0.5f;
      const float corners[4][4] = {{-h, h, 0, 1}, {h, h, 1, 1}, {-h, -h, 0, 0}, {h, -h, 1, 0}};
      float* out = &m_data[static_cast<size_t>(i) * 16];
      for (const auto& c : corners) {
        *out++ = x + c[0] * cosine - c[1] * sine;
        *out++ = y + c[0] * sine + c[1] * cosine;
        *out++ = c[2];
        *out++ = c[3];
      }
    }
    const GLuint program = SGRenderManagerES2::program();
    glUseProgram(program);
    const SGMatrix4 identity = SGMatrixIdentity();
    glUniformMatrix4fv(glGetUniformLocation(program, "u_mvpMatrix"), 1, GL_FALSE,
                       SGMatrixOrthoRotated(0, 0, kWidth, kHeight, -1, 1, 0).data());
    glUniformMatrix4fv(glGetUniformLocation(program, "u_spaceTransMatrix"), 1, GL_FALSE, identity.data());
    glUniformMatrix4fv(glGetUniformLocation(program, "u_modelMatrix"), 1, GL_FALSE, identity.data());
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_data.size() * sizeof(float)), m_data.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glVertexAttrib4f(2, 1, 1, 1, 1);
    for (int t = 0; t < kTextures; ++t) {
      int first = 0;
      while (first < count && textureOf(first, count) < t) ++first;
      int end = first;
      while (end < count && textureOf(end, count) == t) ++end;
      if (end == first) continue;
      const auto offset = static_cast<uintptr_t>(first) * 16 * sizeof(float);
      glBindTexture(GL_TEXTURE_2D, m_textures[t]);
      glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(offset));
      glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(offset + 8));
      glDrawElements(GL_TRIANGLES, (end - first) * 6, GL_UNSIGNED_SHORT, nullptr);
    }
    glFinish();
  }

  // Hands the GL state back to the render manager as its caches expect it.
  void restore() {
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    SGRenderManagerES2::tearDownGL();
    SGRenderManagerES2::setUpGL();
    prepareView();
  }

 private:
  int m_count;
  Motion m_motion;
  GLuint m_vertices = 0;
  GLuint m_indices = 0;
  GLuint m_textures[kTextures] = {};
  std::vector<float> m_data;
};

void FewestGLCalls(benchmark::State& state, int count) {
  Baseline baseline(count);
  {
    FrameCosts costs(state, &g_mainThread[{"baseline", count}]);
    for (auto _ : state) baseline.frame();
  }
  baseline.restore();
}

// Per sprite count, the bundle the player plays and the figures of each process that played it.
std::map<int, zrbench::TempFolder> g_bundles;
std::map<int, std::vector<zrbench::PlayerRunFigures>> g_playerRuns;

// One process playing the bundle of `count` sprites; its time is the median frame it showed.
void PlayedByThePlayer(benchmark::State& state, int count) {
  for (auto _ : state) {
    const auto figures = zrbench::runPlayerOn(g_bundles.at(count).path().string());
    if (!figures) {
      state.SkipWithError("the player did not play the sprite bundle to its timed frames");
      return;
    }
    state.SetIterationTime(figures->frameMilliseconds / 1000.0);
    state.counters["faults/frame"] = figures->faultsPerFrame;
    state.counters["peak MB"] = figures->peakMegabytes;
    g_playerRuns[count].push_back(*figures);
  }
}

// The player's frames of each count, next to this program's own frame of the same sprites.
void printPlayerRuns(const zrbench::PeerReporter& reporter) {
  for (const auto& [count, runs] : g_playerRuns) {
    std::vector<double> frames, medianFaults, peaks;
    double faults = 0;
    long faultingFrames = 0, timedFrames = 0;
    for (const zrbench::PlayerRunFigures& run : runs) {
      frames.push_back(run.frameMilliseconds);
      medianFaults.push_back(run.medianFaults);
      peaks.push_back(run.peakMegabytes);
      faults += run.faultsPerFrame * static_cast<double>(run.frames);
      faultingFrames += run.faultingFrames;
      timedFrames += run.frames;
    }
    const double own = reporter.nanosecondsPerCall("SpritesThroughThePlayer/" + std::to_string(count)) / 1e6;
    const double faultsInMedianFrame = zrbench::median(medianFaults);
    printf("a frame of %d sprites played by the headless player (started as zrplayer --headless --device 800x600@1 "
           "starts): %.2f ms from one frame shown to the next, the median of %zu processes (this program's own frame "
           "of the same sprites: %.2f ms); page faults: %.0f in the median steady frame, %.2f a frame on average, %ld "
           "of %ld frames took any; peak memory %.1f MB; goal: no page fault in a steady frame: %s\n",
           count, zrbench::median(frames), runs.size(), own, faultsInMedianFrame,
           faults / static_cast<double>(timedFrames), faultingFrames, timedFrames, zrbench::median(peaks),
           faultsInMedianFrame == 0 ? "met" : "NOT met");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && strcmp(argv[1], zrbench::kPlayerRunChild) == 0)
    return zrbench::playBundleAndReport(argv[2], atoi(argv[3]));
  auto context = zrbench::makeBenchContext(kWidth, kHeight);
  if (!context) return 1;
  ZRShouldUseGLES2 = true;
  SGRenderManagerES2_setUpGL();
  prepareView();
  Game game;
  g_game = &game;

  if (!zrbench::initializeInterleaved(argc, argv)) return 1;
  std::vector<zrbench::Comparison> comparisons;
  for (int count : kCounts) {
    const std::string player = "SpritesThroughThePlayer/" + std::to_string(count);
    const std::string baseline = "SpritesByFewestGLCalls/" + std::to_string(count);
    benchmark::RegisterBenchmark(player.c_str(), ThroughThePlayer, count)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->DisplayAggregatesOnly(true);
    benchmark::RegisterBenchmark(baseline.c_str(), FewestGLCalls, count)
        ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(5)->DisplayAggregatesOnly(true);
    writeSpriteBundle(g_bundles[count].path(), count);
    const std::string played = "SpritesPlayedByThePlayer/" + std::to_string(count);
    benchmark::RegisterBenchmark(played.c_str(), PlayedByThePlayer, count)
        ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)->DisplayAggregatesOnly(true);
    comparisons.push_back({player, baseline,
                           "a frame of " + std::to_string(count) + " sprites through the player against the fewest "
                           "GL calls", kBaselineGoal, "at most 1.2x"});
  }
  // The frame whose script sets are timed; the frame itself has no peer.
  benchmark::RegisterBenchmark(("SpritesThroughThePlayer/" + std::to_string(kSetsCount)).c_str(), ThroughThePlayer,
                               kSetsCount)
      ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
  zrbench::PeerReporter reporter(std::move(comparisons));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printComparisons();
  printPlayerRuns(reporter);
  for (int count : kCounts) {
    const double player = reporter.nanosecondsPerCall("SpritesThroughThePlayer/" + std::to_string(count)) / 1e6;
    const double baseline = reporter.nanosecondsPerCall("SpritesByFewestGLCalls/" + std::to_string(count)) / 1e6;
    const auto split = g_splits.find(count);
    if (player <= 0 || baseline <= 0 || player <= kBaselineGoal * baseline || split == g_splits.end()) continue;
    printf("  measured reason at %d sprites: of the %.2f ms frame (the fewest-GL-calls frame: %.2f ms), the main "
           "thread spends %.2f ms of processor time in the script's port sets and %.2f ms in the scene's render "
           "(its computation, the manager and the driver's vertex work), which the baseline, drawing from its own "
           "array of positions, does not have; the rest is the driver's drawing and waiting for it\n",
           count, player, baseline, split->second.sets, split->second.render);
  }
  const double now5000 = reporter.nanosecondsPerCall("SpritesThroughThePlayer/5000") / 1e6;
  const double baseline5000 = reporter.nanosecondsPerCall("SpritesByFewestGLCalls/5000") / 1e6;
  if (now5000 > 0 && baseline5000 > 0) {
    const double nowOverBaseline = now5000 / baseline5000;
    const double ratio = nowOverBaseline / kBeforeOverBaseline5000;
    printf("a frame of 5000 sprites through the player: %.2f ms now (%.2fx the fewest-GL-calls frame beside it) "
           "against %.2f ms before streaming vertices and merging draws (%.2fx the same frame): %.2fx the time; goal "
           "at most %.1fx: %s\n",
           now5000, nowOverBaseline, kBeforeMilliseconds5000, kBeforeOverBaseline5000, ratio, kBeforeGoal,
           ratio <= kBeforeGoal ? "met" : "NOT met");
    const double playerMain = g_mainThread[{"player", 5000}].millisecondsPerFrame();
    const double baselineMain = g_mainThread[{"baseline", 5000}].millisecondsPerFrame();
    if (ratio > kBeforeGoal && kBeforeGoal * kBeforeOverBaseline5000 < 1.0 && playerMain > 0 && baselineMain > 0)
      printf("  measured reason: %.1fx of the frame before is %.2fx the fewest-GL-calls frame, which draws the same "
             "pixels with one buffer upload and one draw per texture. The software driver rasterizes draws once they "
             "are flushed and the frame ends waiting for it; the manager flushes every thousand-odd quads, so the "
             "driver rasterizes the first while the rest are computed, and the baseline's frame, computed before any "
             "draw, does not overlap. The player's main thread works %.2f ms a frame (the script's sets and the "
             "scene's computation around the same driver calls) and waits %.2f ms, the baseline's works %.2f ms and "
             "waits %.2f ms\n",
             kBeforeGoal, kBeforeGoal * kBeforeOverBaseline5000, playerMain, now5000 - playerMain, baselineMain,
             baseline5000 - baselineMain);
  }
  if (g_setsMilliseconds >= 0) {
    const bool met = g_setsMilliseconds < kSetsGoalMilliseconds;
    printf("port sets of %d sprites (x, y and angle), JIT on: %.3f ms of processor time a frame; goal under %.1f ms: "
           "%s\n", kSetsCount, g_setsMilliseconds, kSetsGoalMilliseconds, met ? "met" : "NOT met");
    printf("  before that: the level's first %d frames, until the JIT had compiled nothing for %d frames in a row: "
           "%.3f ms a frame after the first (which made the port tables)\n",
           g_setsSettling.frames, kQuietFrames, g_setsSettling.setsMilliseconds);
    if (!met)
      printf("  measured reason: the sets' own work, made as often on one sprite that stays in the nearest cache, "
             "takes %.3f ms; made again at once on every sprite they take %.3f ms, and the three port lookups alone "
             "after the frame's drawing %.3f ms: each sprite's three sets reach its handle, its port cache, three "
             "port tables and the sprite's own fields, which the frame's drawing has pushed out of the caches; the "
             "setter asks for the node and the handle of the sprite some slots on ahead of their turn, the port "
             "cache and port tables are read as they come\n",
             g_setsProbe.alone, g_setsProbe.warm, g_setsProbe.lookups);
  }
  benchmark::Shutdown();
  return 0;
}
