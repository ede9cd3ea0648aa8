#include "PGFParser.h"

#include <lua.hpp>

#include <string>

#include "ZRLog.h"

namespace {

// The text form of an ampersand that libxml2's SAX1 interface leaves in attribute values.
constexpr char kAmpersandReference[] = "&#38;";
constexpr size_t kAmpersandReferenceLength = sizeof kAmpersandReference - 1;

}  // namespace

PGFParser::PGFParser(lua_State* L) : m_L(L) { m_nextChild.reserve(kExpectedDepth); }

bool PGFParser::pushElement(std::string_view name, int attributeCount) {
  if (!lua_checkstack(m_L, 3)) return false;
  // Room for the name and the text at 0 and 1 and for exactly the attributes: filling the table never resizes
  // it, and large documents take no more memory than they need.
  lua_createtable(m_L, 1, attributeCount);
  lua_pushlstring(m_L, name.data(), name.size());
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

std::string_view PGFParser::decodeAttributeValue(std::string_view value, std::string& scratch) {
  size_t found = value.find(kAmpersandReference);
  if (found == std::string_view::npos) return value;
  scratch.assign(value.data(), found);
  size_t rest = found;
  for (; found != std::string_view::npos; found = value.find(kAmpersandReference, rest)) {
    scratch.append(value.data() + rest, found - rest).push_back('&');
    rest = found + kAmpersandReferenceLength;
  }
  scratch.append(value.data() + rest, value.size() - rest);
  return scratch;
}

void PGFParser::setAttribute(std::string_view name, std::string_view value) {
  setDecodedAttribute(name, decodeAttributeValue(value, m_scratch));
}

void PGFParser::setDecodedAttribute(std::string_view name, std::string_view value) {
  lua_pushlstring(m_L, name.data(), name.size());
  lua_pushlstring(m_L, value.data(), value.size());
  lua_rawset(m_L, -3);
}

void PGFParser::setTextValue(const char* text, size_t length) {
  lua_pushlstring(m_L, text, length);
  lua_rawseti(m_L, -2, 1);
}
