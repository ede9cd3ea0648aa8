/*
 * Checks the utility and callbacks libraries an engine registers: that each named function exists,
 * that utility.getDocumentsDirectory matches the host's directory without a trailing slash, and
 * which values utility.objectToPointer can name.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "ZRHostFacts.h"

namespace {

const char* const kEngine = "function initEngine() end";

// The text %p gives for a null pointer is implementation-defined, so the expected null text is
// formatted the same way here.
std::string nullPointerText() {
  char text[32];
  snprintf(text, sizeof text, "%p", static_cast<void*>(nullptr));
  return text;
}

TEST(UtilityLibrary, RegistersEveryFunctionOfBothLibraries) {
  zrtest::Engine engine(kEngine);
  const char* const names[] = {
      "utility.getDocumentsDirectory", "utility.objectToPointer",  "callbacks.loadingWillStart",
      "callbacks.loadingWillEnd",      "callbacks.gameDidEnd",     "callbacks.callExternalFunction",
      "callbacks.setRandomSeed",       "callbacks.getRandomNumber", "callbacks.logLuaMessage",
      "callbacks.logLuaError",         "callbacks.sceneWillStart",
  };
  for (const char* name : names) EXPECT_EQ(engine.eval("type(" + std::string(name) + ")"), "function") << name;
}

TEST(UtilityLibrary, DocumentsDirectoryIsTheHostsWithoutTrailingSeparator) {
  zrtest::Engine engine(kEngine);
  std::string directory = engine.eval("utility.getDocumentsDirectory()");
  EXPECT_EQ(directory, iosGetDocumentsDirectory());
  ASSERT_FALSE(directory.empty());
  EXPECT_NE(directory.back(), '/');
}

TEST(UtilityLibrary, ObjectToPointerNamesTheFirstArgumentsObject) {
  zrtest::Engine engine(kEngine);
  engine.run("t, u = {}, {}");
  const std::string null = nullPointerText();
  struct Case {
    const char* expression;
    bool isNull;
  } cases[] = {
      {"utility.objectToPointer(nil)", true},     {"utility.objectToPointer()", true},
      {"utility.objectToPointer(true)", true},    {"utility.objectToPointer(12)", true},
      {"utility.objectToPointer('text')", false}, {"utility.objectToPointer(print)", false},
      {"utility.objectToPointer(t)", false},
  };
  // nil, a missing argument, booleans and numbers give the null text; strings, functions and
  // tables give an address.
  for (const auto& c : cases) EXPECT_EQ(engine.eval(c.expression) == null, c.isNull) << c.expression;

  EXPECT_EQ(engine.eval("utility.objectToPointer(t) == utility.objectToPointer(t)"), "true");
  EXPECT_EQ(engine.eval("utility.objectToPointer(t) == utility.objectToPointer(u)"), "false");
  // Only the first argument counts, so passing t and u gives t's pointer.
  EXPECT_EQ(engine.eval("utility.objectToPointer(t, u) == utility.objectToPointer(t)"), "true");
}

}  // namespace
