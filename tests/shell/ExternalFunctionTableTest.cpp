/*
 * Exercises the per-Lua-state table that lets scripts call member functions of shared C++ targets
 * through callbacks.callExternalFunction. Each registration binds a target, a context pointer and
 * a method to a number or a name. The type codes deduced from the method's signature decide how
 * Lua arguments are converted and whether a result is pushed. The fixture installs the bridge in
 * the engine's callbacks and destroys the state's table in its destructor. Tests cover argument
 * and result conversion, key matching, replacement and release of targets, coroutines, and an
 * operation that replaces or destroys its own table while it runs.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ZRExternalFunctionTable.h"

namespace {

using namespace std::string_literals;

// The context handed to every registered method; hit records its name, so a test sees which
// registration was reached.
struct TestContext {
  std::string name;
};

// What one operation received, parameter by parameter.
struct Received {
  ZRExternalObject object;
  int32_t i = 0;
  int64_t q = 0;
  uint32_t I = 0;
  uint64_t Q = 0;
  double d = 0;
  float f = 0;
  bool B = false;
};

class Recorder {
 public:
  void all(TestContext*, ZRExternalObject object, int32_t i, int64_t q, uint32_t I, uint64_t Q, double d, float f,
           bool B) {
    received.push_back({std::move(object), i, q, I, Q, d, f, B});
  }
  void hit(TestContext* context) { hits.push_back(context->name); }
  ZRExternalObject echo(TestContext*, const ZRExternalObject& text) {
    // The text is recorded as received and returned unchanged, so a script can compare what comes
    // back.
    received.push_back({text});
    return text;
  }

  int32_t answerInt(TestContext*) { return -7; }
  uint32_t answerUInt(TestContext*) { return 4294967295u; }
  double answerDouble(TestContext*) { return 0.1; }
  float answerFloat(TestContext*) { return 0.1f; }
  bool answerBool(TestContext*) { return true; }
  ZRExternalObject answerText(TestContext*) { return "a b"; }
  ZRExternalObject answerNil(TestContext*) { return std::nullopt; }
  // This 5 never reaches the script: the Int64 result case expects no result at all.
  int64_t answerInt64(TestContext*) { return 5; }
  // A const member function is registered like the others, and its 42 reaches the script.
  int32_t answerConst(TestContext*) const { return 42; }

  std::vector<Received> received;
  std::vector<std::string> hits;
};

class ExternalFunctionTable : public ::testing::Test {
 protected:
  ExternalFunctionTable() : engine("function initEngine() end") {
    // The bridge is installed in the engine's callback table, which is where the scripts below
    // call it.
    engine.state()->callbacks.callExternalFunction = callExternalFunction;
  }
  // The registry outlives the engine state; a later state must not find this one's table.
  ~ExternalFunctionTable() override { ZRExternalFunctionTable::destroyExternalFunctionTableForState(engine.L()); }

  // Each call looks the table up by the engine's lua_State.
  ZRExternalFunctionTable& table() { return ZRExternalFunctionTable::externalFunctionTableForState(engine.L()); }
  // Answers how many values the bridge returned, as Lua text; "0" means it returned nothing.
  std::string call(const std::string& arguments) {
    return engine.eval("select('#', callbacks.callExternalFunction(" + arguments + "))");
  }

  zrtest::Engine engine;
  TestContext context{"context"};
  // Held by shared_ptr so the table can share ownership; tests reset it and watch it through a
  // weak_ptr.
  std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

// NaN never equals itself, so two NaNs are treated as the same number here.
bool sameNumber(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST_F(ExternalFunctionTable, ParametersGetTheConversionOfTheirTypeCode) {
  table().registerTarget(recorder, &context, &Recorder::all, "All");
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr int32_t i32max = INT32_MAX, i32min = INT32_MIN;
  constexpr int64_t i64max = INT64_MAX, i64min = INT64_MIN;
  constexpr uint32_t u32max = UINT32_MAX;
  constexpr uint64_t u64max = UINT64_MAX;
  constexpr int64_t two40 = int64_t{1} << 40;
  // Each value goes to all eight parameters. Integers truncate toward zero and keep the low bits:
  // 2^40 + 5 gives 5 as int32, and -1.9 gives -1 signed and all ones unsigned. Numeric strings are
  // parsed, including surrounding spaces and hex. The object receives the Lua text of a string or
  // number and nothing otherwise, and the bool follows Lua truth.
  struct Case {
    std::string value;  // one Lua value, given for every parameter
    Received expected;
  } cases[] = {
      {"7", {"7", 7, 7, 7, 7, 7, 7, true}},
      {"2^40 + 5", {"1099511627781", 5, two40 + 5, 5, two40 + 5, 0x1p40 + 5, float(0x1p40 + 5), true}},
      {"2^40", {"1099511627776", 0, two40, 0, two40, 0x1p40, 0x1p40f, true}},
      {"-1.9", {"-1.9", -1, -1, u32max, u64max, -1.9, -1.9f, true}},
      {"0", {"0", 0, 0, 0, 0, 0, 0, true}},
      {"'42'", {"42", 42, 42, 42, 42, 42, 42, true}},
      {"' 0x10 '", {" 0x10 ", 16, 16, 16, 16, 16, 16, true}},
      {"'abc'", {"abc", 0, 0, 0, 0, 0, 0, true}},
      {"'a\\0b'", {"a\0b"s, 0, 0, 0, 0, 0, 0, true}},
      // NaN reads as 0 and numbers beyond the 64-bit range saturate to each parameter's bounds.
      {"0/0", {"nan", 0, 0, 0, 0, nan, float(nan), true}},
      {"1/0", {"inf", i32max, i64max, u32max, u64max, inf, float(inf), true}},
      {"-1/0", {"-inf", i32min, i64min, 0, 0, -inf, -float(inf), true}},
      {"1e300", {"1e+300", i32max, i64max, u32max, u64max, 1e300, float(inf), true}},
      {"-1e300", {"-1e+300", i32min, i64min, 0, 0, -1e300, -float(inf), true}},
      {"2^63", {"9.2233720368548e+18", i32max, i64max, u32max, u64max, 0x1p63, 0x1p63f, true}},
      {"-2^63", {"-9.2233720368548e+18", 0, i64min, 0, uint64_t{1} << 63, -0x1p63, -0x1p63f, true}},
      {"true", {std::nullopt, 0, 0, 0, 0, 0, 0, true}},
      {"false", {std::nullopt, 0, 0, 0, 0, 0, 0, false}},
      {"nil", {std::nullopt, 0, 0, 0, 0, 0, 0, false}},
      {"{}", {std::nullopt, 0, 0, 0, 0, 0, 0, true}},
  };
  for (const Case& c : cases) {
    recorder->received.clear();
    std::string arguments = "'All'";
    // The same value is repeated for each of all's eight parameters.
    for (int i = 0; i < 8; ++i) arguments += ", " + c.value;
    // all returns void, so no result is pushed.
    EXPECT_EQ(call(arguments), "0") << c.value;
    ASSERT_EQ(recorder->received.size(), 1u) << c.value;
    const Received& got = recorder->received[0];
    const Received& want = c.expected;
    EXPECT_EQ(got.object, want.object) << c.value;
    EXPECT_EQ(got.i, want.i) << c.value;
    EXPECT_EQ(got.q, want.q) << c.value;
    EXPECT_EQ(got.I, want.I) << c.value;
    EXPECT_EQ(got.Q, want.Q) << c.value;
    EXPECT_TRUE(sameNumber(got.d, want.d)) << c.value << ": " << got.d;
    EXPECT_TRUE(sameNumber(got.f, want.f)) << c.value << ": " << got.f;
    EXPECT_EQ(got.B, want.B) << c.value;
  }
}

TEST_F(ExternalFunctionTable, MissingArgumentsReadAsNilZeroAndFalse) {
  table().registerTarget(recorder, &context, &Recorder::all, "All");
  // Only the object and the int32 are given in the first call; every parameter past the arguments
  // reads as nothing, 0 or false.
  EXPECT_EQ(call("'All', 'x', 5"), "0");
  EXPECT_EQ(call("'All'"), "0");
  ASSERT_EQ(recorder->received.size(), 2u);
  for (const Received& got : recorder->received) {
    EXPECT_EQ(got.q, 0);
    EXPECT_EQ(got.Q, 0u);
    EXPECT_EQ(got.d, 0);
    EXPECT_FALSE(got.B);
  }
  EXPECT_EQ(recorder->received[0].object, "x");
  EXPECT_EQ(recorder->received[0].i, 5);
  EXPECT_EQ(recorder->received[1].object, std::nullopt);
  EXPECT_EQ(recorder->received[1].i, 0);
}

TEST_F(ExternalFunctionTable, KeysAreNumbersWhenTheyReadAsNumbersAndNamesOtherwise) {
  TestContext twelve{"twelve"}, three{"three"}, nameThree{"name 3"}, banner{"banner"}, nul{"nul"};
  table().registerTarget(recorder, &twelve, &Recorder::hit, 12);
  table().registerTarget(recorder, &three, &Recorder::hit, 3);
  table().registerTarget(recorder, &nameThree, &Recorder::hit, "3");
  table().registerTarget(recorder, &banner, &Recorder::hit, "ShowBanner");
  // The s suffix keeps the embedded NUL, so this name is three bytes long.
  table().registerTarget(recorder, &nul, &Recorder::hit, "a\0b"s);
  struct Case {
    std::string key;
    std::string reached;  // empty: nothing is called
  } cases[] = {
      {"12", "twelve"},         {"12.0", "twelve"},    {"12.7", "twelve"},
      {"'12'", "twelve"},       {"' 12 '", "twelve"},  {"2^32 + 12", "twelve"},  // cut to 32 bits
      {"'3'", "three"},         {"'ShowBanner'", "banner"}, {"'showbanner'", ""},
      {"'12abc'", ""},          {"'a\\0b'", "nul"},    {"'a'", ""},
      {"0/0", ""},              {"'Unknown'", ""},     {"true", ""},
      {"nil", ""},              {"{}", ""},            {"", ""},
  };
  for (const Case& c : cases) {
    recorder->hits.clear();
    // The bridge returns no values whether or not the key matched.
    EXPECT_EQ(call(c.key), "0") << c.key;
    std::vector<std::string> expected;
    if (!c.reached.empty()) expected.push_back(c.reached);
    EXPECT_EQ(recorder->hits, expected) << c.key;
  }
}

// Names are found again by the address of their text: a name the scripts let go of is kept, so that another text
// made later at its address is never taken for it.
TEST_F(ExternalFunctionTable, ANameIsNeverTakenForAnotherTextMadeWhereItWas) {
  // The name 'Known' is built at run time, then collected, and 'Unown' of the same length is built
  // after it. In 200 rounds the known name must be hit every time and the other never.
  TestContext known{"known"};
  table().registerTarget(recorder, &known, &Recorder::hit, "Known");
  EXPECT_EQ(engine.eval("(function() "
                        "for i = 1, 200 do "
                        "  callbacks.callExternalFunction(string.format('Kn%sn', 'ow')) "
                        "  collectgarbage('collect') "
                        "  callbacks.callExternalFunction(string.format('Un%sn', 'ow')) "
                        "  collectgarbage('collect') "
                        "end return true end)()"),
            "true");
  EXPECT_EQ(recorder->hits, std::vector<std::string>(200, "known"));
}

TEST_F(ExternalFunctionTable, ResultsReachTheScriptByTheirTypeCode) {
  struct Case {
    const char* name;
    ZRExternalMethod<Recorder, TestContext> method;
    // Int and UInt arrive as integers, and a float widens to double, so 0.1f prints as
    // 0.10000000149012. A nil object still counts as one result, while Int64 and void results push
    // none.
    std::string result;  // count, then the first result
  } cases[] = {
      {"Int", &Recorder::answerInt, "1 -7"},
      {"UInt", &Recorder::answerUInt, "1 4294967295"},
      {"Double", &Recorder::answerDouble, "1 0.1"},
      {"Float", &Recorder::answerFloat, "1 0.10000000149012"},
      {"Bool", &Recorder::answerBool, "1 true"},
      {"Text", &Recorder::answerText, "1 a b"},
      {"Nil", &Recorder::answerNil, "1 nil"},
      {"Int64", &Recorder::answerInt64, "0 nil"},
      {"Void", &Recorder::hit, "0 nil"},
      {"Const", &Recorder::answerConst, "1 42"},
  };
  // Everything is registered before any call, so each call must find its own method among the ten.
  for (const Case& c : cases) table().registerTarget(recorder, &context, c.method, c.name);
  for (const Case& c : cases) {
    // The wrapper returns the result count and, through tostring((...)), the first result, so a
    // missing result reads as nil.
    EXPECT_EQ(engine.eval("(function(...) return select('#', ...) .. ' ' .. tostring((...)) end)"
                          "(callbacks.callExternalFunction('" +
                          std::string(c.name) + "'))"),
              c.result)
        << c.name;
  }
}

TEST_F(ExternalFunctionTable, TypeCodesAreDeducedFromTheSignature) {
  using Method = ZRExternalMethod<Recorder, TestContext>;
  Method all = &Recorder::all;
  // One code per parameter after the context, concatenated in declaration order.
  EXPECT_EQ(all.parameterCodes(), std::string(ZRExternalTypeObject) + ZRExternalTypeInt32 + ZRExternalTypeInt64 +
                                      ZRExternalTypeUInt32 + ZRExternalTypeUInt64 + ZRExternalTypeDouble +
                                      ZRExternalTypeFloat + ZRExternalTypeBool);
  // The code constants are strings, and the result code is their first character.
  EXPECT_EQ(all.resultCode(), ZRExternalTypeVoid[0]);
  Method echo = &Recorder::echo;
  EXPECT_EQ(echo.parameterCodes(), ZRExternalTypeObject);
  EXPECT_EQ(echo.resultCode(), ZRExternalTypeObject[0]);
  Method answer = &Recorder::answerConst;
  // A method taking only the context has an empty parameter string.
  EXPECT_EQ(answer.parameterCodes(), "");
  EXPECT_EQ(answer.resultCode(), ZRExternalTypeInt32[0]);
}

TEST_F(ExternalFunctionTable, AnEqualKeyReplacesTheActionAndReleasesItsTarget) {
  TestContext first{"first"}, second{"second"};
  auto earlier = std::make_shared<Recorder>();
  std::weak_ptr<Recorder> earlierAlive = earlier;
  table().registerTarget(earlier, &first, &Recorder::hit, "Op");
  // One target under two keys: it is released only when the second of them is replaced.
  table().registerTarget(earlier, &first, &Recorder::hit, 12);
  call("'Op'");  // the name is found once before it is registered again
  EXPECT_EQ(earlier->hits, (std::vector<std::string>{"first"}));
  earlier.reset();

  table().registerTarget(recorder, &second, &Recorder::hit, "Op");
  EXPECT_FALSE(earlierAlive.expired()) << "still registered under 12";
  table().registerTarget(recorder, &second, &Recorder::hit, 12);
  EXPECT_TRUE(earlierAlive.expired());

  // In a list, a key given twice keeps the later method.
  table().registerTarget(recorder, &second, {{"List", &Recorder::answerInt}, {"List", &Recorder::hit}});
  call("'Op'");
  // 12.0 truncates to the number key 12, now bound to the second context.
  call("12.0");
  call("'List'");
  EXPECT_EQ(recorder->hits, (std::vector<std::string>{"second", "second", "second"}));
}

TEST_F(ExternalFunctionTable, ACallFromACoroutineUsesTheCoroutinesStack) {
  table().registerTarget(recorder, &context, &Recorder::echo, "Echo");
  lua_State* main = engine.L();
  // The two sentinels show afterwards whether the bridge read from or pushed to the main thread's
  // stack instead of the coroutine's.
  for (const char* sentinel : {"s1", "s2"}) lua_pushstring(main, sentinel);

  EXPECT_EQ(engine.eval("(function() "
                        "local co = coroutine.wrap(function(a) coroutine.yield(callbacks.callExternalFunction('Echo', a)) end) "
                        "return co('a\\0b') == 'a\\0b' end)()"),
            "true");
  ASSERT_EQ(recorder->received.size(), 1u);
  EXPECT_EQ(recorder->received[0].object, "a\0b"s);
  // Only the sentinels remain on the main stack, so the call's arguments and results stayed on the
  // coroutine. "a\0b" made the round trip with its NUL.
  ASSERT_EQ(lua_gettop(main), 2);
  EXPECT_STREQ(lua_tostring(main, 2), "s2");
  // The sentinels are cleared, so the engine's main stack is left as the test found it.
  lua_settop(main, 0);
}

// Replaces its own registration and destroys the table while the bridge is still calling it.
class SelfReplacing : public std::enable_shared_from_this<SelfReplacing> {
 public:
  explicit SelfReplacing(lua_State* L) : L(L) {}
  void run(TestContext*) {
    auto& table = ZRExternalFunctionTable::externalFunctionTableForState(L);
    // Replacing "Run" drops the table's reference to this object while its method is still
    // executing.
    table.registerTarget(std::make_shared<Recorder>(), static_cast<TestContext*>(nullptr), &Recorder::hit, "Run");
    ZRExternalFunctionTable::destroyExternalFunctionTableForState(L);
    // Records whether the bridge kept this object alive through both the replacement and the
    // destruction of the table.
    aliveToTheEnd = !weak_from_this().expired();
  }
  lua_State* L;
  // Static so the result outlives the object, which is released once the call ends.
  inline static bool aliveToTheEnd = false;
};

TEST_F(ExternalFunctionTable, AnOperationMayReplaceItselfOrDestroyItsTableWhileItRuns) {
  auto target = std::make_shared<SelfReplacing>(engine.L());
  std::weak_ptr<SelfReplacing> alive = target;
  table().registerTarget(target, &context, &SelfReplacing::run, "Run");
  // From here only the table owns the target, so its lifetime shows what the bridge holds during
  // the call.
  target.reset();
  EXPECT_EQ(call("'Run'"), "0");
  EXPECT_TRUE(SelfReplacing::aliveToTheEnd);
  EXPECT_TRUE(alive.expired()) << "released once the call is over";
  // The table is gone after the first call, so the second finds nothing and returns no values.
  EXPECT_EQ(call("'Run'"), "0");
}

TEST_F(ExternalFunctionTable, DestroyingTheTableReleasesItsPlugins) {
  std::weak_ptr<Recorder> alive = recorder;
  table().registerTarget(recorder, &context, &Recorder::hit, "Op");
  recorder.reset();
  // Destroying the table drops the last reference to the recorder; a call afterwards reaches
  // nothing and returns no values.
  ZRExternalFunctionTable::destroyExternalFunctionTableForState(engine.L());
  EXPECT_TRUE(alive.expired());
  EXPECT_EQ(call("'Op'"), "0");
}

}  // namespace
