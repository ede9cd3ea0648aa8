// The bytes of the XML libplist writes of a tree, counted node by node without writing it. The writer puts each
// node on lines of its own, each line indented a tab for every level of the node's depth; texts and keys with '<',
// '>' and '&' as entities; data in base64, on lines of their own whose indent stops growing at eight tabs (and
// which hold fewer bytes each the deeper they are).
#pragma once

#include <cstdint>
#include <string_view>

namespace zrplatform::xmlsize {

// The lines of a node (or a subtree): `fixed` bytes, and `indented` lines that take a tab for each level of indent.
// Data lines aside (dataLines).
struct Lines {
  uint64_t fixed = 0;
  uint64_t indented = 0;
  uint64_t at(uint64_t indent) const { return fixed + indented * indent; }
  // The same lines one level deeper.
  Lines deeper() const { return {fixed + indented, indented}; }
  Lines& operator+=(const Lines& more) {
    fixed += more.fixed;
    indented += more.indented;
    return *this;
  }
};

// The prolog (the XML declaration, the document type and "<plist version=\"1.0\">") and the closing "</plist>".
uint64_t frame();

Lines boolean(bool value);
// An integer; libplist writes one read from sixteen bytes as unsigned, any other as signed.
Lines integer(uint64_t value, bool sixteenBytes);
Lines real(double value);
// A date of a text of `length` bytes; 0 for none ("<date/>").
Lines date(uint64_t length);
// A UID, written as a dictionary of the key "CF$UID" and the integer.
Lines uid(uint64_t value);
// A text or a key whose entities take `escaped` bytes (escapedLength).
Lines text(uint64_t escaped, bool key);
uint64_t escapedLength(std::string_view text);
// A data node's own two lines (its tags); its base64 lines are counted by dataLines.
Lines data();
// The base64 lines of `length` bytes of data at `indent`.
uint64_t dataLines(uint64_t length, uint64_t indent);
// An array or dictionary's own lines: one tag when it is empty, an opening and a closing one when it is not.
Lines container(bool dictionary, bool empty);

}  // namespace zrplatform::xmlsize
