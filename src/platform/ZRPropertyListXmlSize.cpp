/*
 * Counts the bytes of libplist's XML output per node, without writing it. Each node gives a Lines
 * value: fixed bytes plus a count of lines that each take one tab per level; callers add these up
 * with += and deeper(), then turn the total into bytes with at(indent). frame() is added once for
 * the whole document. Data is split in two, because the width of its base64 lines depends on the
 * node's depth: data() gives the tag lines and dataLines the base64 lines.
 */
#include "ZRPropertyListXmlSize.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string_view>

namespace zrplatform::xmlsize {

namespace {

constexpr std::string_view kProlog =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";
constexpr std::string_view kEpilog = "</plist>\n";
constexpr uint64_t kDataIndentCap = 8;

// "<tag>", the value, "</tag>" and the line's end.
Lines valueLine(std::string_view tag, uint64_t valueLength) { return {2 * tag.size() + 5 + valueLength + 1, 1}; }

uint64_t printedLength(const char* format, ...) __attribute__((format(printf, 1, 2)));
uint64_t printedLength(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // With a null buffer of size 0, vsnprintf writes nothing and returns the length the text would
  // have; a negative result counts as 0.
  const int length = vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  return length > 0 ? static_cast<uint64_t>(length) : 0;
}

// Without sixteenBytes the bits are printed as signed, so 2^64-1 takes 2 bytes ("-1") rather than
// 20.
uint64_t integerLength(uint64_t value, bool sixteenBytes) {
  return sixteenBytes ? printedLength("%" PRIu64, value) : printedLength("%" PRIi64, static_cast<int64_t>(value));
}

}  // namespace

uint64_t frame() { return kProlog.size() + kEpilog.size(); }

Lines boolean(bool value) { return {(value ? std::string_view("<true/>") : "<false/>").size() + 1, 1}; }

Lines integer(uint64_t value, bool sixteenBytes) { return valueLine("integer", integerLength(value, sixteenBytes)); }

// As libplist prints a real: "nan", "+infinity", "-infinity", "0.0", or 17 significant digits.
Lines real(double value) {
  // Both infinities are 9 bytes with their sign; -0.0 equals 0.0 and so also takes 3. For example,
  // 0.1 printed with 17 digits is "0.10000000000000001", 19 bytes.
  uint64_t length = 0;
  if (std::isnan(value))
    length = 3;
  else if (std::isinf(value))
    length = 9;
  else if (value == 0.0)
    length = 3;
  else
    length = printedLength("%.*g", 17, value);
  return valueLine("real", length);
}

Lines date(uint64_t length) { return length ? valueLine("date", length) : Lines{std::string_view("<date/>").size() + 1, 1}; }

// "<dict>", then a tab deeper "<key>CF$UID</key>" and the integer, then "</dict>".
Lines uid(uint64_t value) {
  // For value 3: 8 + 19 + 22 + 8 = 57 fixed bytes and 4 indented lines, the key and integer each
  // paying one extra tab.
  const Lines open{std::string_view("<dict>").size() + 1, 1};
  const Lines key = valueLine("key", std::string_view("CF$UID").size());
  const Lines number = integer(value, false);
  const Lines close{std::string_view("</dict>").size() + 1, 1};
  Lines all = open;
  all += key.deeper();
  all += number.deeper();
  all += close;
  return all;
}

Lines text(uint64_t escaped, bool key) { return valueLine(key ? "key" : "string", escaped); }

// Only '<', '>' and '&' grow: "a<b&c" counts 5 + 3 + 4 = 12.
uint64_t escapedLength(std::string_view text) {
  uint64_t length = text.size();
  for (char c : text) {
    if (c == '<' || c == '>')
      length += 3;
    else if (c == '&')
      length += 4;
  }
  return length;
}

// "<data>" and its line's end; after the base64 lines, "</data>" at the node's indent.
Lines data() { return {std::string_view("<data>").size() + 1 + std::string_view("</data>").size() + 1, 2}; }

// With tabs capped at 8, a line holds at least 9 bytes, so the division never sees zero. At indent
// 1: (68 >> 2) * 3 = 51 bytes per line, so 100 bytes make 2 lines of 68 characters each, plus 2
// tabs and 2 line ends, 140 in all.
uint64_t dataLines(uint64_t length, uint64_t indent) {
  if (length == 0) return 0;
  const uint64_t tabs = std::min(indent, kDataIndentCap);
  const uint64_t perLine = ((76 - (tabs << 3)) >> 2) * 3;
  const uint64_t full = length / perLine, rest = length % perLine;
  const uint64_t lines = full + (rest ? 1 : 0);
  const uint64_t base64 = full * (perLine / 3 * 4) + (rest + 2) / 3 * 4;
  return lines * (tabs + 1) + base64;
}

// "<dict/>" with its newline is 8 bytes; "<dict>" and "</dict>" on two lines are 15.
Lines container(bool dictionary, bool empty) {
  const uint64_t name = dictionary ? std::string_view("dict").size() : std::string_view("array").size();
  if (empty) return {name + 3 + 1, 1};        // "<name/>"
  return {name + 2 + 1 + name + 3 + 1, 2};    // "<name>", then "</name>"
}

}  // namespace zrplatform::xmlsize
