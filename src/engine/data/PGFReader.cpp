/*
 * Loads a document into script tables, either from an enciphered game file or from a plain string.
 * Both paths hand the bytes to a PGFXMLParser and finish in parseOnStack. parseOnStack accepts the
 * parse only when exactly one value was added to the Lua stack; otherwise it resets the stack to
 * its height before the call. The file path reads the whole file, deciphers it and trims the
 * plaintext before parsing.
 */
#include "PGFReader.h"

#include <lua.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "PGFXMLParser.h"
#include "ZRCrypto.h"
#include "ZREngine.h"

namespace {

// Lets unique_ptr close the file on every return from readWholeFile.
struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};

// The whole file, or an empty text when it is missing or cannot be read.
std::string readWholeFile(const char* path) {
  std::unique_ptr<FILE, FileCloser> file(zr_fopen(path, "rb"));
  std::string contents;
  if (!file) return contents;
  char piece[65536];
  while (size_t n = fread(piece, 1, sizeof piece, file.get())) contents.append(piece, n);
  // A read error drops everything read so far, so a partly read file looks the same as a missing
  // one and PGFLoadFile fails at its empty check.
  if (ferror(file.get())) contents.clear();
  return contents;
}

// Space, or tab through carriage return (bytes 9 to 13).
bool isTrailingSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Parses with `parser`; on failure drops whatever the parse left on the stack.
bool parseOnStack(lua_State* L, PGFXMLParser& parser) {
  int top = lua_gettop(L);
  // Success needs the parser's verdict and exactly one new value, the root table; with none or
  // more than one, the stack goes back to `top`.
  if (parser.parse() && lua_gettop(L) == top + 1) return true;
  lua_settop(L, top);
  return false;
}

}  // namespace

bool PGFLoadFile(lua_State* L, const char* path) {
  if (!path) return false;
  std::string ciphertext = readWholeFile(path);
  if (ciphertext.empty()) return false;
  uint8_t* plaintext = ZRCrypto::decrypt(ciphertext.data(), ciphertext.size());
  if (!plaintext) return false;
  // strnlen stops at the first zero byte and never reads more than ciphertext.size() bytes; the
  // loop below then trims, so "<a/>\n" followed by a zero byte gives 4.
  size_t length = strnlen(reinterpret_cast<const char*>(plaintext), ciphertext.size());
  while (length > 0 && isTrailingSpace(plaintext[length - 1])) --length;
  // The uint8_t* overload is chosen, so the parser frees `plaintext` with free; `path` names the
  // document in error lines.
  PGFXMLParser parser(L, plaintext, length, path);
  return parseOnStack(L, parser);
}

bool PGFLoadString(lua_State* L, const char* text, size_t length) {
  if (!text) return false;
  // The text stays the caller's; error lines name it "<string>".
  PGFXMLParser parser(L, text, length, "<string>");
  return parseOnStack(L, parser);
}
