/*
 * Checks that loadLibrary binds zlib's functions from a list of sonames, and that its error
 * explains a failure. One X-macro list drives both the pointer members of ZlibFunctions and the
 * lookups in findZlibFunctions, so a name added to the list is declared and looked up alike.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "ZRSharedLibraries.h"

namespace {

#define ZLIB_FUNCTIONS(X) X(zlibVersion) X(adler32)
struct ZlibFunctions {
  ZLIB_FUNCTIONS(ZR_LIBRARY_FUNCTION_POINTER)
};
// Reaching the end, after every lookup in the list has run, returns nullptr.
const char* findZlibFunctions(const zrplatform::SharedLibraries& libraries, ZlibFunctions* functions) {
  ZLIB_FUNCTIONS(ZR_FIND_LIBRARY_FUNCTION)
  return nullptr;
}

TEST(ZRSharedLibraries, FindsEachFunctionInTheFirstLibraryThatHasIt) {
  // zlib comes second: the functions are looked for past a library that lacks them.
  auto zlib = zrplatform::loadLibrary("zlib", {"libm.so.6", "libz.so.1"}, findZlibFunctions);
  ASSERT_TRUE(zlib.loaded()) << zlib.error;
  EXPECT_STREQ(zlib.functions.zlibVersion(), zlibVersion());
  const Bytef text[] = "Wikipedia";
  // The adler32 of the 9 bytes of "Wikipedia", from the start value 1, is 0x11E60398; the array's
  // closing NUL is left out of the length.
  EXPECT_EQ(zlib.functions.adler32(1, text, 9), 0x11E60398u);
}

TEST(ZRSharedLibraries, SaysWhyALibraryCannotBeLoaded) {
  struct Case {
    std::initializer_list<const char*> sonames;
    const char* expected;  // in the reason
  };
  const Case cases[] = {
      {{"libz.so.1", "libnot-installed-here.so.7"}, "libnot-installed-here.so.7"},  // a library missing
      {{"libm.so.6"}, "it has no zlibVersion"},                                     // a function missing
  };
  for (const Case& c : cases) {
    auto loaded = zrplatform::loadLibrary("zlib", c.sonames, findZlibFunctions);
    EXPECT_FALSE(loaded.loaded());
    // rfind with position 0 can only match at the start, so this checks that the error begins with
    // the prefix.
    EXPECT_EQ(loaded.error.rfind("zlib cannot be loaded: ", 0), 0u) << loaded.error;
    EXPECT_NE(loaded.error.find(c.expected), std::string::npos) << loaded.error;
  }
}

}  // namespace
