// Builds nested script tables from element events: one table per element, its name at key 0, its attributes
// under their names, its children at 1..n (or its text at 1 when it has no children). The tables are made on
// the Lua stack as elements open and close; the root element's table is left on top.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;

class PGFParser {
 public:
  // Nesting depth up to which no warning line is written.
  static constexpr size_t kExpectedDepth = 100;

  explicit PGFParser(lua_State* L);
  virtual ~PGFParser() = default;
  PGFParser(const PGFParser&) = delete;
  PGFParser& operator=(const PGFParser&) = delete;

  // Reads the whole document; true when it succeeded, with the root table on top of the stack. On failure the
  // stack may hold partly built tables, which the caller drops.
  virtual bool parse() = 0;

 protected:
  // Opens an element's table, sized for `attributeCount` attributes; false when the Lua stack cannot grow.
  bool pushElement(std::string_view name, int attributeCount = 0);
  // Closes the current element: stores its table in its parent, or leaves the root's table on the stack.
  void popElement();
  // `value` as libxml2's SAX1 interface hands it over: every "&#38;" in it stands for "&".
  void setAttribute(std::string_view name, std::string_view value);
  // `value` as decodeAttributeValue gave it.
  void setDecodedAttribute(std::string_view name, std::string_view value);
  // `value` with every "&#38;" turned back into "&": `value` itself when it holds none, else the text written into
  // `scratch`. libxml2's own buffer is never written to.
  static std::string_view decodeAttributeValue(std::string_view value, std::string& scratch);
  void setTextValue(const char* text, size_t length);
  // True when the current element has at least one child.
  bool hasChildren() const { return !m_nextChild.empty() && m_nextChild.back() != 1; }

 private:
  lua_State* m_L;
  // Per open element, the key its next child goes to.
  std::vector<int> m_nextChild;
  // The depth past which the next warning is written; it grows by one level at each warning.
  size_t m_warnDepth = kExpectedDepth;
  std::string m_scratch;  // attribute values being decoded, kept to reuse its storage
};
