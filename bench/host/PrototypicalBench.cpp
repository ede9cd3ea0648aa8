// The object system's native NativeInstanceOf and NativeNotifyObserversOfChange against the same logic written in
// plain Lua, called from a script loop in the same run, with LuaJIT's compiler off (the interpreter) and on. An
// empty C function called from the same loop measures what any call into C costs there, which a comparison that
// misses its goal prints beside the plain Lua's, with one table read made through the API.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "PeerReporter.h"

namespace {

// One iteration runs a single script loop of 1000 calls, so entering the loop from C is spread
// over them; the count is also passed to runScriptLoop as the number of calls per iteration.
constexpr int kCallsPerIteration = 1000;

// In the 'chained, Far' case, the class set holds only Class, so LuaInstanceOf walks the
// _prototype links: the first link, then the second, then the third, which is Far, so rawequal
// matches. The loop bound of 100 caps how many links are followed.
const char* const kEngine = R"(
function initEngine() end

local rawget, rawequal, type, tostring = rawget, rawequal, type, tostring

function LuaInstanceOf(value, cls)
  local clsType = type(cls)
  if clsType == 'string' or clsType == 'number' then return tostring(cls) == type(value) end
  if type(value) ~= 'table' then return false end
  local classSet = value.__classSet
  if type(classSet) ~= 'table' then return false end
  if rawget(classSet, cls) ~= nil then return true end
  local link = rawget(value, '_prototype')
  for _ = 1, 100 do
    if link == nil then return false end
    if rawequal(link, cls) then return true end
    if type(link) ~= 'table' then return false end
    link = rawget(link, '_prototype')
  end
  return false
end

function LuaNotifyObserversOfChange(object, key)
  if type(object) ~= 'table' then return end
  local observers = rawget(object, '_observers')
  if type(observers) ~= 'table' then return end
  local i = 1
  local observer = rawget(observers, 1)
  while observer ~= nil do
    local method = observer.observeValueChange
    if method then method(observer, object, key) end
    i = i + 1
    observer = rawget(observers, i)
  end
end

-- A class reached through the prototype's class set, and one three links up the prototype chain.
Class, Far = {}, {}
Prototype = {__classSet = {[Class] = true}}
Prototype.__index = Prototype
instance = NativeObject.create(Prototype)
chained = NativeObject.create(Prototype)
chained._prototype = {_prototype = {_prototype = Far}}

-- An attribute with three observers whose method is inherited, as the scripts' observers do.
changes = 0
Observer = {observeValueChange = function(self, object, key) changes = changes + 1 end}
Observer.__index = Observer
attribute = {_observers = {NativeObject.create(Observer), NativeObject.create(Observer), NativeObject.create(Observer)}}

function callLoop(f, a, b, n) for _ = 1, n do f(a, b) end end
)";

// The same lazy static serves every benchmark; main also reaches it to register the two C
// functions.
zrbench::BenchEngine& engine() {
  static zrbench::BenchEngine instance(kEngine);
  return instance;
}

// name is the start of the benchmark names; native and plain are the names of global functions;
// arguments is Lua source pasted into the loop call.
struct Case {
  std::string name;
  std::string native;
  std::string plain;
  std::string arguments;
};

// Each case gives four benchmarks (native and Lua, in two modes) and two comparisons.
const Case kCases[] = {
    {"InstanceOf/classSet", "NativeInstanceOf", "LuaInstanceOf", "instance, Class"},
    {"InstanceOf/prototypeChain", "NativeInstanceOf", "LuaInstanceOf", "chained, Far"},
    {"InstanceOf/typeName", "NativeInstanceOf", "LuaInstanceOf", "instance, 'table'"},
    {"NotifyObserversOfChange/threeObservers", "NativeNotifyObserversOfChange", "LuaNotifyObserversOfChange",
     "attribute, 'value'"},
};

// jit.flush drops traces compiled earlier, so after jit.off the loop runs uncompiled, and after
// jit.on it is compiled afresh.
const std::pair<const char*, const char*> kModes[] = {{"interpreter", "jit.off() jit.flush()"},
                                                       {"jit", "jit.on() jit.flush()"}};

void callInLoop(benchmark::State& state, const std::string& function, const std::string& arguments,
                const std::string& mode) {
  const zrbench::BenchEngine& bench = engine();
  // The mode is set again before every benchmark, because the JIT setting belongs to the state
  // that all benchmarks share.
  bench.run(mode);
  // For the classSet case in jit mode, the chunk is "return function() callLoop(NativeInstanceOf,
  // instance, Class, 1000) end".
  zrbench::runScriptLoop(state, bench,
                         "return function() callLoop(" + function + ", " + arguments + ", " +
                             std::to_string(kCallsPerIteration) + ") end",
                         kCallsPerIteration);
}

// It takes no arguments into account and returns no results, so what it costs is the call into C
// alone.
int emptyNative(lua_State*) { return 0; }

// One table read through the API, as the native functions make theirs.
int apiFieldRead(lua_State* L) {
  // Trimming the stack to exactly the table and the key lets lua_rawget replace the key with the
  // value; that value is the one result.
  lua_settop(L, 2);
  lua_rawget(L, 1);
  return 1;
}

// Why a native function missed its goal: the call into C alone, measured in the same loop, beside the plain Lua.
void printWhyNotMet(const zrbench::PeerReporter& reporter) {
  for (const Case& c : kCases) {
    for (const auto& [mode, setup] : kModes) {
      const double native = reporter.nanosecondsPerCall(c.name + "/native/" + mode);
      const double plain = reporter.nanosecondsPerCall(c.name + "/lua/" + mode);
      const double call = reporter.nanosecondsPerCall(std::string("EmptyCFunction/") + mode);
      // A pair is skipped when a time is negative, when the plain time is not positive, or when
      // the native is no slower than the plain Lua, which meets the goal of 1.0. So only missed
      // goals print a line.
      if (native < 0 || plain <= 0 || call < 0 || native <= plain) continue;
      const bool jit = std::string(mode) == "jit";
      // For example, 40 ns for ApiFieldRead minus 25 ns for EmptyCFunction leaves 15 ns for the
      // read itself.
      const double read = reporter.nanosecondsPerCall(std::string("ApiFieldRead/") + mode) - call;
      if (jit)
        printf("  %s (%s, jit) not met by design: a native function is a C function called through the Lua API, which "
               "LuaJIT does not compile (the loop runs in the interpreter) while it compiles the plain Lua into the "
               "loop: an empty one costs %.1f ns a call from the same loop, the plain Lua %.1f ns in all\n",
               c.native.c_str(), c.name.c_str(), call, plain);
      else
        printf("  %s (%s, interpreter) not met by design: a native function reaches every value through the Lua "
               "API, %.1f ns a table read here beyond the call into C (%.1f ns), where the interpreter reads them in "
               "its own code: the plain Lua takes %.1f ns in all\n",
               c.native.c_str(), c.name.c_str(), read, call, plain);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<zrbench::Comparison> comparisons;
  for (const Case& c : kCases) {
    for (const auto& [mode, setup] : kModes) {
      std::string native = c.name + "/native/" + mode;
      std::string plain = c.name + "/lua/" + mode;
      benchmark::RegisterBenchmark(native.c_str(), callInLoop, c.native, c.arguments, std::string(setup))
          ->Apply(zrbench::repeat);
      benchmark::RegisterBenchmark(plain.c_str(), callInLoop, c.plain, c.arguments, std::string(setup))
          ->Apply(zrbench::repeat);
      // The goal of 1.0 is met only when the native function takes no longer than the plain Lua in
      // the same mode.
      comparisons.push_back({native, plain, c.native + " (" + c.name + ", " + mode + ") against plain Lua",
                             1.0, "faster than plain Lua"});
    }
  }
  // The control benchmarks for each mode are what printWhyNotMet reads; 'chained, _prototype'
  // makes the read find a table.
  for (const auto& [mode, setup] : kModes) {
    benchmark::RegisterBenchmark((std::string("EmptyCFunction/") + mode).c_str(), callInLoop,
                                 std::string("emptyNative"), std::string("nil, nil"), std::string(setup))
        ->Apply(zrbench::repeat);
    benchmark::RegisterBenchmark((std::string("ApiFieldRead/") + mode).c_str(), callInLoop,
                                 std::string("apiFieldRead"), std::string("chained, '_prototype'"),
                                 std::string(setup))
        ->Apply(zrbench::repeat);
  }
  benchmark::Initialize(&argc, argv);
  // The loop chunks name these globals, so they are registered before any benchmark runs; engine()
  // builds the engine on this first use.
  lua_register(engine().L(), "emptyNative", emptyNative);
  lua_register(engine().L(), "apiFieldRead", apiFieldRead);
  zrbench::PeerReporter reporter(std::move(comparisons));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printComparisons();
  // This uses the times the reporter recorded during the run, so it must come after
  // RunSpecifiedBenchmarks.
  printWhyNotMet(reporter);
  benchmark::Shutdown();
  return 0;
}
