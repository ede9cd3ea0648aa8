// Lua binding of the digests: crypto.core.digest(algorithm, text) and crypto.core.hmac(algorithm, key, message).
// Arguments are read by position; texts are taken up to their first zero byte.
#include <cstring>

#include "ZRCrypto.h"
#include "ZRCryptoBase.h"
#include "ZRCryptoCore.h"
#include "ZRLuaBind.h"

namespace {

using zr::lua::positionIndex;

// One context of each algorithm per call, numbered as the scripts name them: 0 MD5, 1 SHA-1, 2 SHA-256.
struct Contexts {
  zr::MD5_CTX md5;
  zr::SHA1_CTX sha1;
  zr::SHA256_CTX sha256;

  // The context for the algorithm number at `position`; null for anything else, a missing argument included.
  zr::ZRCryptoBase* pick(lua_State* L, int position) {
    switch (zr::lua::toInteger(L, positionIndex(L, position), -1)) {
      case 0: return &md5;
      case 1: return &sha1;
      case 2: return &sha256;
      default: return nullptr;
    }
  }
};

const char* textAt(lua_State* L, int position) { return zr::lua::toText(L, positionIndex(L, position)); }

int pushHex(lua_State* L, const uint8_t* digest, size_t length) {
  char hex[2 * zr::kMaxDigestLength + 1];
  ZRCrypto::hexToString(digest, length, hex);
  lua_pushlstring(L, hex, 2 * length);
  return 1;
}

int digest(lua_State* L) {
  Contexts contexts;
  zr::ZRCryptoBase* context = contexts.pick(L, 1);
  const char* text = textAt(L, 2);
  if (!context || !text) return 0;
  uint8_t out[zr::kMaxDigestLength];
  context->digest(text, strlen(text), out);
  return pushHex(L, out, context->digestLength());
}

int hmac(lua_State* L) {
  Contexts contexts;
  zr::ZRCryptoBase* context = contexts.pick(L, 1);
  const char* key = textAt(L, 2);
  const char* message = textAt(L, 3);
  if (!context || !key || !message) return 0;
  uint8_t out[zr::kMaxDigestLength];
  context->hmac(message, strlen(message), key, strlen(key), out);
  return pushHex(L, out, context->digestLength());
}

const luaL_Reg kFunctions[] = {
    {"digest", digest},
    {"hmac", hmac},
    {nullptr, nullptr},
};

}  // namespace

void luaregister_crypto_core(lua_State* L) {
  luaL_register(L, "crypto.core", kFunctions);
  lua_pop(L, 1);
}
