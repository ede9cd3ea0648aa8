// The crypto.core script module, driven from a real engine state.
#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

class CryptoCore : public ::testing::Test {
 protected:
  // Each test gets a fresh engine started from a script that only defines an empty initEngine.
  zrtest::Engine engine{"function initEngine() end\n"};
};

TEST_F(CryptoCore, IsRegisteredUnderItsDottedName) {
  // Checks that the value returned by require, the global crypto.core and package.loaded's entry
  // are one and the same table.
  EXPECT_EQ(engine.eval("require('crypto.core') == crypto.core and package.loaded['crypto.core'] == crypto.core"),
            "true");
  EXPECT_EQ(engine.eval("type(crypto.core.digest) == 'function' and type(crypto.core.hmac) == 'function'"), "true");
}

// Index 0, 1 and 2 give the same hex as MD5, SHA-1 and SHA-256 in DigestTest; an extra argument is
// ignored and the string '2' is accepted as 2.
TEST_F(CryptoCore, DigestsAsLowerCaseHex) {
  const struct {
    const char* call;
    const char* hex;
  } cases[] = {
      {"crypto.core.digest(0, 'abc')", "900150983cd24fb0d6963f7d28e17f72"},
      {"crypto.core.digest(1, 'abc')", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"crypto.core.digest(2, 'abc')", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"crypto.core.digest(0, '')", "d41d8cd98f00b204e9800998ecf8427e"},
      {"crypto.core.digest(2, 'abc', 'ignored')", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"crypto.core.digest('2', 'abc')", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"crypto.core.hmac(2, 'Jefe', 'what do ya want for nothing?')",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"crypto.core.hmac(1, 'Jefe', 'what do ya want for nothing?')", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {"crypto.core.hmac(0, 'Jefe', 'what do ya want for nothing?')", "750c783e6ab0b503eaa86e310a5db738"},
      // A 100-byte key is first reduced with SHA-256.
      {"crypto.core.hmac(2, string.rep('K', 100), 'message')",
       "25b10b1dd71a4ee78690bc88780434088b30ac376b64e890e6a0df5229d69936"},
  };
  // eval returns the script's result as text, so each digest is compared as a lower-case hex
  // string.
  for (const auto& c : cases) EXPECT_EQ(engine.eval(c.call), c.hex) << c.call;
}

TEST_F(CryptoCore, NoResultForUnknownAlgorithmsOrMissingTexts) {
  const char* calls[] = {
      "crypto.core.digest(3, 'x')", "crypto.core.digest(-1, 'x')",   "crypto.core.digest('md5', 'x')",
      "crypto.core.digest(2)",      "crypto.core.digest(2, {})",     "crypto.core.digest()",
      "crypto.core.hmac(2, 'key')", "crypto.core.hmac(2, nil, 'm')", "crypto.core.hmac(5, 'key', 'm')",
  };
  // Wrapping the call in select('#', ...) counts the values it returns, so "0" means it returned
  // nothing at all, not even nil.
  for (const char* call : calls) EXPECT_EQ(engine.eval(std::string("select('#', ") + call + ")"), "0") << call;
}

TEST_F(CryptoCore, TextsEndAtTheirFirstZeroByte) {
  // A zero byte inside the string ends the text, so 'ab\0cd' digests like 'ab'; this holds for the
  // key and the message of hmac too.
  EXPECT_EQ(engine.eval("crypto.core.digest(2, 'ab\\0cd') == crypto.core.digest(2, 'ab')"), "true");
  EXPECT_EQ(engine.eval("crypto.core.hmac(2, 'k\\0ey', 'm\\0sg') == crypto.core.hmac(2, 'k', 'm')"), "true");
  // A number argument is digested in its string form.
  EXPECT_EQ(engine.eval("crypto.core.digest(2, 123) == crypto.core.digest(2, '123')"), "true");
}

}  // namespace
