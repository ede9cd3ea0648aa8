// The `crypto.core` script module: hexadecimal digests and HMACs of texts.
#pragma once

struct lua_State;

// Registers `crypto.core` under its dotted name (package.loaded and the global crypto.core).
void luaregister_crypto_core(lua_State* L);
