// The document reader behind pgf.loadFile and pgf.loadString.
#pragma once

#include <cstddef>

struct lua_State;

// Each leaves the root element's table on top of the stack and returns true, or leaves the stack as it was and
// returns false when the document is missing, empty, cannot be deciphered or is not well-formed XML.

// Reads a game file enciphered under the game key: the plaintext is taken up to its first zero byte, without
// trailing white space.
bool PGFLoadFile(lua_State* L, const char* path);
// Reads a plain XML text of `length` bytes.
bool PGFLoadString(lua_State* L, const char* text, size_t length);
