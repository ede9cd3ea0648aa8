/*
 * Tests how ZR_Init finds, reads and runs the engine script in a resource folder, and how the
 * native entry points then call into that script. The file-local `load` helper creates a state,
 * runs ZR_Init over a directory and keeps the log lines produced while doing so. It returns a
 * Loaded that owns the state and can read globals back as text. The tests cover the order in which
 * candidate files are tried, trailing separators, long and bytecode chunks, the script
 * environment, the preregistered socket cores and the one-time capture of global functions. They
 * also cover ZR_LoadGame statuses, ZR_SetScreenSize and the two-line error reporting, and most of
 * them check that the Lua stack height is unchanged afterwards.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <lua.hpp>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <thread>

#include "TestSupport.h"
#include "ZREngine.h"

using zrtest::Engine;
using zrtest::LogCapture;
using zrtest::TempDir;

namespace {

// Runs ZR_NewState + ZR_Init over `dir`, returning the state and the lines logged.
struct Loaded {
  // Owned by this Loaded and destroyed once in the destructor; `load` hands Loaded out through a
  // unique_ptr so there is a single owner.
  ZR_State* state;
  std::vector<std::string> lines;
  ~Loaded() { ZR_DestroyState(state); }
  // Numbers pass lua_isstring and come back as text (a global 5 reads as "5"), while tables,
  // booleans and nil read as "nil". The pop restores the stack height.
  std::string global(const char* name) const {
    lua_getglobal(state->luaState, name);
    std::string text = lua_isstring(state->luaState, -1) ? lua_tostring(state->luaState, -1) : "nil";
    lua_pop(state->luaState, 1);
    return text;
  }
};

// The LogCapture is created before ZR_NewState so that lines from both state creation and ZR_Init
// are captured, and they are copied into Loaded before `log` goes out of scope.
std::unique_ptr<Loaded> load(const std::string& dir) {
  LogCapture log;
  ZR_State* state = ZR_NewState();
  ZR_Init(state, dir.c_str(), nullptr);
  return std::unique_ptr<Loaded>(new Loaded{state, log.lines()});
}

std::vector<std::string> linesWithout(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> kept;
  for (const auto& line : lines)
    if (line.rfind(prefix, 0) != 0) kept.push_back(line);
  return kept;
}

}  // namespace

// Each candidate chunk appends its own tag to the global RAN, so RAN records which chunks ran and
// in what order. The cases show engine.bin tried before engine.lua and zr/engine/engine.lua, and
// engine-min.lua still found when it is the only file.
TEST(EngineLoading, CandidatesAreTriedInOrderUntilOneRuns) {
  // The `%s` is filled with a short tag, such as "bin", giving a chunk that appends "bin;" to RAN.
  // It also defines initEngine so the following init call succeeds.
  const std::string ok = "RAN = (RAN or '') .. '%s;' function initEngine() end";
  auto ran = [&](const char* name) {
    char buffer[128];
    snprintf(buffer, sizeof buffer, ok.c_str(), name);
    return std::string(buffer);
  };
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;
    std::string ran;
    // Each name here must appear in the log as an exact "Failed to load" line. A candidate whose
    // chunk compiles and runs never appears here.
    std::vector<std::string> failed;  // candidates logged as failed
  } cases[] = {
      {"bin wins over lua", {{"engine.bin", ran("bin")}, {"engine.lua", ran("lua")}}, "bin;", {}},
      {"broken bin falls through", {{"engine.bin", "this is not lua"}, {"zr/engine/engine.lua", ran("zr")}},
       "zr;", {"engine.bin"}},
      {"a failing run leaves its changes", {{"engine.bin", "RAN='partial;' error('x')"}, {"engine.lua", ran("lua")}},
       "partial;lua;", {"engine.bin"}},
      {"last candidate", {{"engine-min.lua", ran("min")}}, "min;", {}},
      {"empty bin is a chunk", {{"engine.bin", ""}, {"engine.lua", ran("lua")}}, "nil", {}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    for (const auto& [name, text] : c.files) dir.write(name, text);
    auto loaded = load(dir.str());
    EXPECT_EQ(loaded->global("RAN"), c.ran) << c.what;
    for (const auto& name : c.failed) {
      // Exact expected line: the directory, one "/", the candidate name and a closing period, for
      // example "/tmp/x/engine.bin.".
      std::string line = "ZR_LoadEngineFromPath : Failed to load " + dir.str() + "/" + name + ".";
      EXPECT_NE(std::find(loaded->lines.begin(), loaded->lines.end(), line), loaded->lines.end()) << c.what;
    }
    // Every case, including the empty chunk, must log exactly one success line, so one candidate
    // ends the search.
    EXPECT_EQ(std::count_if(loaded->lines.begin(), loaded->lines.end(),
                            [](const std::string& l) { return l.find("SUCCESS load engine from") != l.npos; }),
              1)
        << c.what;
  }
}

// With no candidate files, the log starts with the attempt line and then the init line. Calling
// the absent initEngine fails with "attempt to call a nil value", which shows up in both the
// handler line and the final report line.
TEST(EngineLoading, NoEngineLogsOnlyTheAttemptThenInitEngineFails) {
  TempDir dir;
  auto loaded = load(dir.str());
  auto lines = loaded->lines;
  // Stops the test before lines[2] is read on a shorter log.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "ZR_LoadEngineFromPath: Attempting to load engine from " + dir.str());
  EXPECT_EQ(lines[1], "ZR_InitEngine: Initializing the engine");
  // Only a prefix is compared, since the handler line can go on with a traceback.
  EXPECT_EQ(lines[2].rfind("Lua : Lua Error: attempt to call a nil value", 0), 0u) << lines[2];
  EXPECT_EQ(lines.back(), "ZREngine : (ZR_Report_Error) Lua Error: attempt to call a nil value");
}

// A resource path that already ends in "/" or "\" must not have another separator appended, so no
// logged path may contain "//".
TEST(EngineLoading, DirectoryEndingInASeparatorGetsNoSecondOne) {
  for (const char* ending : {"/", "\\"}) {
    TempDir dir;
    std::string resourceDir = dir.str() + ending;
    auto loaded = load(resourceDir);
    for (const auto& line : loaded->lines) {
      EXPECT_EQ(line.find("//"), std::string::npos) << line;
    }
  }
  TempDir dir;
  dir.write("engine.lua", "function initEngine() end");
  auto loaded = load(dir.str() + "/");
  // lines[1] follows the attempt line. With a trailing "/" on the directory, the success line
  // names the file with one separator only.
  EXPECT_EQ(loaded->lines[1], "ZR_LoadEngineFromPath: SUCCESS load engine from " + dir.str() + "/engine.lua.");
}

// A 10000-character long string in the chunk must come back unchanged, so a file delivered to the
// parser in more than one piece has to be joined without loss.
TEST(EngineLoading, LongChunksAreReadWholeAcrossPieces) {
  TempDir dir;
  std::string text(10000, 'x');
  dir.write("engine.lua", "LONG = [[" + text + "]] function initEngine() end");
  auto loaded = load(dir.str());
  EXPECT_EQ(loaded->global("LONG"), text);
}

TEST(EngineLoading, BytecodeEnginesRun) {
  TempDir dir;
  std::string source = dir.write("src.lua", "BYTECODE = 'yes' function initEngine() end");
  // The luajit tool reads the default module path, which the test environment clears.
  std::string command = "env -u LUA_PATH -u LUA_CPATH luajit -b " + source + " " + dir.str() + "/engine.bin";
  // ASSERT stops here if the luajit tool is absent or fails, rather than letting the load below
  // fail for an unrelated reason.
  ASSERT_EQ(system(command.c_str()), 0);
  // Checks the first bytes of the written file before it is loaded, so the load below really
  // exercises a compiled chunk.
  ASSERT_EQ(zrtest::readFile(dir.path() / "engine.bin").substr(0, 3), "\x1bLJ");
  auto loaded = load(dir.str());
  EXPECT_EQ(loaded->global("BYTECODE"), "yes");
}

TEST(EngineLoading, EnvironmentOfTheScripts) {
  Engine engine("function initEngine() end");
  // The environment presents PLATFORM as "ios", has ffi removed from package.loaded,
  // package.preload and the globals, and keeps each listed library as a table.
  EXPECT_EQ(engine.eval("PLATFORM"), "ios");
  EXPECT_EQ(engine.eval("package.loaded.ffi == nil and package.preload.ffi == nil and ffi == nil"), "true");
  for (const char* library : {"os", "debug", "table", "io", "string", "math", "jit", "bit"})
    EXPECT_EQ(engine.eval(std::string("type(") + library + ")"), "table") << library;

  std::string root = engine.resources().str();
  std::string path = engine.eval("package.path");
  // Seven resource folders come first, each ending in ';'. For root "/tmp/r" the path starts
  // "/tmp/r/?.lua;/tmp/r/zr/?.lua;...", and the library default is appended directly after the
  // last ';'.
  std::string prefix = root + "/?.lua;" + root + "/zr/?.lua;" + root + "/libs/?.lua;" + root +
                       "/libs/luasocket/?.lua;" + root + "/libs/luasocket/socket/?.lua;" + root +
                       "/libs/json/?.lua;" + root + "/libs/gatherly_glue/?.lua;";
  EXPECT_EQ(path.substr(0, prefix.size()), prefix);
  // What follows is the library's own default.
  lua_State* bare = luaL_newstate();
  // luaopen_package must be called through Lua, so it is pushed and called; it returns the package
  // table with the default path that a fresh state computes.
  lua_pushcfunction(bare, luaopen_package);
  lua_call(bare, 0, 1);
  lua_getfield(bare, -1, "path");
  // Compares against the bare state's default before lua_close frees that string.
  EXPECT_EQ(path.substr(prefix.size()), lua_tostring(bare, -1));
  lua_close(bare);
}

TEST(EngineLoading, ScriptsFindTheirModulesUnderTheResourceFolder) {
  TempDir dir;
  // require turns the dots in 'zr.util' into separators, and the root's "?.lua" entry then
  // resolves it to root/zr/util.lua.
  dir.write("engine.lua", "local util = require('zr.util') UTIL = util.name function initEngine() end");
  dir.write("zr/util.lua", "return { name = 'found' }");
  auto loaded = load(dir.str());
  EXPECT_EQ(loaded->global("UTIL"), "found");
}

TEST(EngineLoading, SocketCoresAreRegisteredWithoutASearch) {
  Engine engine("function initEngine() end");
  // Emptying path and cpath means require cannot search any file, so socket.core and mime.core
  // must already be registered. They must also be reachable as the globals socket.core and
  // mime.core.
  engine.run("package.path = '' package.cpath = ''");
  EXPECT_EQ(engine.eval("require('socket.core') == socket.core and package.loaded['socket.core'] == socket.core"),
            "true");
  EXPECT_EQ(engine.eval("require('mime.core') == mime.core"), "true");
  EXPECT_EQ(engine.eval("type(socket.core.tcp) == 'function' and type(socket.core.skip) == 'function'"), "true");
  EXPECT_EQ(engine.eval("mime.core.b64('zestrel')"), "emVzdHJlbA==");
}

// A listener on an OS-chosen loopback port answers one client with "echo:" followed by whatever it
// read, and then closes. The script's receive('*a') reads until that close, so REPLY holds the
// whole reply.
TEST(EngineLoading, ScriptsOpenTcpSocketsToALoopbackServer) {
  int server = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zero-initialized address has port 0, so the kernel picks a free port, which getsockname
  // reads back below.
  ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(server, 1), 0);
  socklen_t length = sizeof address;
  getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
  int port = ntohs(address.sin_port);
  std::thread peer([server] {
    int client = accept(server, nullptr, nullptr);
    char buffer[64] = {};
    // One byte is kept for the terminating zero. A failed or empty read gives got <= 0, and the
    // reply is then just "echo:".
    ssize_t got = recv(client, buffer, sizeof buffer - 1, 0);
    std::string reply = "echo:" + std::string(buffer, got > 0 ? got : 0);
    send(client, reply.data(), reply.size(), 0);
    close(client);
  });

  Engine engine("function initEngine() end");
  // The C++ escape "\\n" puts "\n" inside the Lua string literal, so Lua sends a real newline.
  // engine.run returns only after receive ends, which happens after the peer thread closes its
  // socket.
  engine.run("local c = socket.core.tcp() c:settimeout(5) assert(c:connect('127.0.0.1', " + std::to_string(port) +
             ")) c:send('hi\\n') REPLY = c:receive('*a') c:close()");
  // Joined only after the script has finished, so the thread has already sent and closed by then.
  peer.join();
  close(server);
  EXPECT_EQ(engine.eval("REPLY"), "echo:hi\n");
}

// touchDown exists when the chunk finishes and is captured. touchUp is defined only inside
// initEngine, after the capture, so its reference stays nil and ZR_TouchUp logs a nil-call error
// even though a touchUp global now exists.
TEST(EngineLoading, GlobalsAreCapturedOnceAfterTheChunk) {
  Engine engine(R"(
    function touchDown() DOWN = true end
    function initEngine() function touchUp() UP = true end end
  )");
  LogCapture log;
  ZR_TouchDown(engine.state(), 1, 1, 0, 0);
  ZR_TouchUp(engine.state(), 1, 0, 0, 0);
  EXPECT_EQ(engine.eval("DOWN"), "true");
  EXPECT_EQ(engine.eval("UP"), "nil");
  EXPECT_EQ(engine.state()->globals.touchUp, -1);  // nil when captured
  EXPECT_TRUE(log.contains("attempt to call a nil value"));
}

namespace {

// loadProject records each call in CALLS and raises for the path "fail". Otherwise it builds
// `game` and, except for "nodevices", a `devices` table of five setters. Each setter records its
// name, whether self is devices, and the argument's type, and it raises when the global FAIL names
// it.
const char* kLoadGameScript = R"(
  CALLS = {}
  local function record(...) CALLS[#CALLS + 1] = table.concat({...}, ",") end
  function initEngine() end
  function loadProject(path)
    record("loadProject", path)
    if path == "fail" then error("no project") end
    game = { attributes = {} }
    if path ~= "nodevices" then
      devices = {}
      for _, name in ipairs({"setRegion", "setLanguage", "setOSName", "setOSVersion", "setDeviceModel"}) do
        devices[name] = function(self, text)
          record(name, tostring(self == devices), type(text))
          if FAIL == name then error("setter failed") end
        end
      end
    end
  end
)";

}  // namespace

// An empty path returns -1 without calling loadProject. A successful "ok" makes six calls:
// loadProject and then all five setters. A failing setLanguage is logged but leaves status 0,
// while a failing setDeviceModel gives LUA_ERRRUN. In both cases every setter still runs and the
// game counts as ready.
TEST(EngineLoading, LoadGameStatuses) {
  struct Case {
    const char* path;
    const char* failingSetter;
    int32_t status;
    size_t calls;
    bool gameReady;
  } cases[] = {
      {"", nullptr, -1, 0, false},
      {"fail", nullptr, LUA_ERRRUN, 1, false},
      {"nodevices", nullptr, 0, 1, true},
      {"ok", nullptr, 0, 6, true},
      {"ok", "setLanguage", 0, 6, true},
      {"ok", "setDeviceModel", LUA_ERRRUN, 6, true},
  };
  for (const auto& c : cases) {
    Engine engine(kLoadGameScript);
    if (c.failingSetter) engine.run(std::string("FAIL = '") + c.failingSetter + "'");
    LogCapture log;
    EXPECT_EQ(ZR_LoadGame(engine.state(), c.path), c.status) << c.path;
    EXPECT_EQ(engine.number("#CALLS"), c.calls) << c.path;
    EXPECT_EQ(ZR_isGameReady(engine.state()), c.gameReady) << c.path;
    // Every outcome, failing or not, must leave the Lua stack empty.
    EXPECT_EQ(lua_gettop(engine.L()), 0);
    // CALLS[2] is the first setter call: setRegion invoked as a method on devices with a string
    // argument.
    if (c.calls == 6) EXPECT_EQ(engine.eval("CALLS[2]"), "setRegion,true,string");
    if (c.failingSetter) EXPECT_EQ(log.count("(ZR_Report_Error) Lua Error: "), 1u);
  }
  Engine engine(kLoadGameScript);
  LogCapture log;
  ZR_LoadGame(engine.state(), "fail");
  // The last log line of a failed load starts with the ZR_LoadGame tag and carries the script's
  // error message.
  EXPECT_TRUE(log.lines().back().find("ZR_LoadGame : ") == 0) << log.text();
  EXPECT_TRUE(log.lines().back().find("no project") != std::string::npos);
  // A null state or a null path returns -1.
  EXPECT_EQ(ZR_LoadGame(nullptr, "x"), -1);
  EXPECT_EQ(ZR_LoadGame(engine.state(), nullptr), -1);
}

TEST(EngineLoading, LoadGameTakesTheGameAgainEachTime) {
  Engine engine("function initEngine() end function loadProject(p) game = { name = p } end");
  ZR_LoadGame(engine.state(), "first");
  ZR_LoadGame(engine.state(), "second");
  // globals.game is a registry reference that each ZR_LoadGame takes again, so after two loads it
  // names the second table. The pop of 2 removes both the table and its field.
  lua_rawgeti(engine.L(), LUA_REGISTRYINDEX, engine.state()->globals.game);
  lua_getfield(engine.L(), -1, "name");
  EXPECT_STREQ(lua_tostring(engine.L(), -1), "second");
  lua_pop(engine.L(), 2);
}

// ZR_SetScreenSize calls devices:setScreenSize(w, h) only when devices is a table. When devices is
// nil, nothing runs and SIZE stays nil. A table without the setter produces one logged error. The
// sentinel must stay at index 1 throughout.
TEST(EngineLoading, ScreenSizeReachesDevicesOnlyWhenItIsATable) {
  Engine engine(R"(
    function initEngine() end
    function set(self, w, h) SIZE = tostring(self == devices) .. ":" .. w .. "x" .. h end
  )");
  lua_pushinteger(engine.L(), 99);  // a sentinel the call must leave in place
  ZR_SetScreenSize(engine.state(), 320, 480);
  EXPECT_EQ(engine.eval("SIZE"), "nil");
  engine.run("devices = { setScreenSize = set }");
  ZR_SetScreenSize(engine.state(), 320, 480);
  EXPECT_EQ(engine.eval("SIZE"), "true:320x480");
  engine.run("devices = {}");  // no setter: a script error, logged and dropped
  LogCapture log;
  ZR_SetScreenSize(engine.state(), 1, 1);
  EXPECT_EQ(log.count("(ZR_Report_Error) Lua Error: "), 1u);
  ASSERT_EQ(lua_gettop(engine.L()), 1);
  EXPECT_EQ(lua_tointeger(engine.L(), 1), 99);
}

// The handler line adds a traceback only when debug.traceback is a function. If it is missing or
// not callable, the bare message is printed. If the traceback itself raises, the handler prints
// "(traceback failed)" with the original message, while the report line carries the traceback's
// own error. A number is shown as text, a table error gives "(null)" and no report line, and
// percent signs are printed literally.
TEST(EngineLoading, ScriptErrorsAreReportedByHandlerAndEntryPoint) {
  struct Case {
    const char* setup;
    const char* error;
    std::string handlerLine;     // prefix of the "Lua" line
    std::string reportLine;      // whole "ZREngine" line, empty for none
  } cases[] = {
      {"", "error('boom', 0)", "Lua : Lua Error: boom\nstack traceback:", "ZREngine : (ZR_Report_Error) Lua Error: boom"},
      {"debug = nil", "error('boom', 0)", "Lua : Lua Error: boom", "ZREngine : (ZR_Report_Error) Lua Error: boom"},
      {"debug.traceback = 5", "error('boom', 0)", "Lua : Lua Error: boom",
       "ZREngine : (ZR_Report_Error) Lua Error: boom"},
      {"debug.traceback = function() error('tb', 0) end", "error('boom', 0)",
       "Lua : Lua Error (traceback failed): boom", "ZREngine : (ZR_Report_Error) Lua Error: tb"},
      {"", "error(42, 0)", "Lua : Lua Error: 42", "ZREngine : (ZR_Report_Error) Lua Error: 42"},
      {"", "error({})", "Lua : Lua Error: (null)", ""},
      {"", "error('100%d %s %n', 0)", "Lua : Lua Error: 100%d %s %n",
       "ZREngine : (ZR_Report_Error) Lua Error: 100%d %s %n"},
  };
  for (const auto& c : cases) {
    Engine engine(std::string("function initEngine() end function loadInitialScene() ") + c.error + " end");
    engine.run(c.setup);
    // Three values pushed before the call must still sit at indices 1 to 3 afterwards, whatever
    // the error path.
    for (int i = 0; i < 3; ++i) lua_pushinteger(engine.L(), i);
    LogCapture log;
    ZR_LoadInitialScene(engine.state());
    ASSERT_EQ(log.lines().size(), c.reportLine.empty() ? 1u : 2u) << c.error << " / " << c.setup << "\n" << log.text();
    EXPECT_EQ(log.lines()[0].substr(0, c.handlerLine.size()), c.handlerLine) << log.lines()[0];
    if (!c.reportLine.empty()) EXPECT_EQ(log.lines()[1], c.reportLine);
    ASSERT_EQ(lua_gettop(engine.L()), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(lua_tointeger(engine.L(), i + 1), i);
  }
}
