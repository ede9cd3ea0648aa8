#include "PGFParser.h"

#include <lua.hpp>

#include <cstring>
#include <string>

#include "ZRLog.h"

namespace {

// The text form of an ampersand that libxml2's SAX1 interface leaves in attribute values.
constexpr char kAmpersandReference[] = "&#38;";
constexpr size_t kAmpersandReferenceLength = sizeof kAmpersandReference - 1;

// Writes `value` into `out` with every "&#38;" turned back into "&" (the first one at `first`); libxml2's own
// buffer is never written to.
void decodeAmpersands(const char* value, const char* first, std::string& out) {
  out.assign(value, first);
  const char* rest = first;
  for (const char* found = first; found; found = strstr(rest, kAmpersandReference)) {
    out.append(rest, found).push_back('&');
    rest = found + kAmpersandReferenceLength;
  }
  out.append(rest);
}

}  // namespace

PGFParser::PGFParser(lua_State* L) : m_L(L) { m_nextChild.reserve(kExpectedDepth); }

bool PGFParser::pushElement(const char* name, int attributeCount) {
  if (!lua_checkstack(m_L, 3)) return false;
  // Room for the name and the text at 0 and 1 and for exactly the attributes: filling the table never resizes
  // it, and large documents take no more memory than they need.
  lua_createtable(m_L, 1, attributeCount);
  lua_pushstring(m_L, name);
  lua_rawseti(m_L, -2, 0);
  if (m_nextChild.size() == m_warnDepth) {
    LOGI("WARNING! stack size has grown past expected levels( %zu )", m_warnDepth);
    ++m_warnDepth;
  }
  m_nextChild.push_back(1);
  return true;
}

void PGFParser::popElement() {
  if (m_nextChild.empty()) return;
  m_nextChild.pop_back();
  if (m_nextChild.empty()) return;  // the root's table stays on the stack as the result
  lua_rawseti(m_L, -2, m_nextChild.back()++);
}

void PGFParser::setAttribute(const char* name, const char* value) {
  lua_pushstring(m_L, name);
  if (const char* first = strstr(value, kAmpersandReference)) {
    decodeAmpersands(value, first, m_scratch);
    lua_pushlstring(m_L, m_scratch.data(), m_scratch.size());
  } else {
    lua_pushstring(m_L, value);
  }
  lua_rawset(m_L, -3);
}

void PGFParser::setTextValue(const char* text, size_t length) {
  lua_pushlstring(m_L, text, length);
  lua_rawseti(m_L, -2, 1);
}
