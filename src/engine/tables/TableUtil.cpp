#include "TableUtil.h"

#include <charconv>
#include <climits>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace TableUtil {

namespace {

const char* const kDefaultTexts[] = {"", "", "0", "0", "False", "0", "", ""};
const char16_t* const kDefaultUnits[] = {u"", u"", u"0", u"0", u"False", u"0", u"", u""};

template <class T>
T defaultFor(const T (&texts)[kLastColumnType + 1], ColumnType type, T none) {
  auto index = static_cast<int32_t>(type);
  return index >= 0 && index <= kLastColumnType ? texts[index] : none;
}

// isspace in the "C" locale.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void cellSubstitute(utf16& text, char16_t c, const char16_t* replacement) {
  if (c == 0 || !replacement) return;
  const char16_t* units = text.c_str();
  long length = text.size();
  std::u16string result;
  bool found = false;
  for (long i = 0; i < length; ++i) {
    if (units[i] != c) {
      result += units[i];
      continue;
    }
    found = true;
    result += replacement;
  }
  if (found) text = utf16(result.c_str());
}

void xmlEscapeCellText(utf16& text) {
  if (text.size() == 0) return;
  // The backslash goes first: the later rows insert backslashes of their own. Escaping it keeps a cell that holds
  // one (say "C:\" before the separator) from swallowing the next cell when the file is read back.
  static const struct {
    char16_t c;
    const char16_t* replacement;
  } kEscapes[] = {
      {u'\\', u"\\\\"}, {u'&', u"&amp;"}, {u'\'', u"&apos;"}, {u'"', u"&quot;"}, {u'<', u"&lt;"},
      {u'>', u"&gt;"},  {u',', u"\\,"},   {u'\n', u"\\n"},    {u'\r', u"\\r"},   {u'\t', u"\\t"},
  };
  for (const auto& escape : kEscapes) cellSubstitute(text, escape.c, escape.replacement);
}

void jsonEscape(utf16& text) {
  static const char16_t kHex[] = u"0123456789abcdef";
  std::u16string escaped;
  bool changed = false;
  for (const char16_t* p = text.c_str(); *p; ++p) {
    char16_t c = *p;
    const char16_t* named = c == u'"'    ? u"\\\""
                            : c == u'\\' ? u"\\\\"
                            : c == u'\n' ? u"\\n"
                            : c == u'\r' ? u"\\r"
                            : c == u'\t' ? u"\\t"
                            : c == u'\b' ? u"\\b"
                            : c == u'\f' ? u"\\f"
                                         : nullptr;
    if (named) {
      escaped += named;
    } else if (c < 0x20) {
      escaped += u"\\u00";
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0xF];
    } else {
      escaped += c;
      continue;
    }
    changed = true;
  }
  if (changed) text = utf16(escaped.c_str());
}

const char16_t* defaultText(ColumnType type) { return defaultFor(kDefaultUnits, type, u""); }

const char* defaultUtf8Text(ColumnType type) { return defaultFor(kDefaultTexts, type, ""); }

long readLong(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && isSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulated as a negative number, which reaches LONG_MIN; past the limit the value saturates as strtol's does.
  long value = 0;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    int digit = text[i] - '0';
    if (value < (LONG_MIN + digit) / 10) {
      value = LONG_MIN;
    } else {
      value = value * 10 - digit;
    }
  }
  if (negative) return value;
  return value == LONG_MIN ? LONG_MAX : -value;
}

int readInt(std::string_view text) {
  long value = readLong(text);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

namespace {

// Short decimal numbers without an exponent, as "%lf" writes them: digits whose value is below 2^53 over a power
// of ten up to 10^22 are both exact doubles, so their one correctly rounded division gives exactly what strtod
// gives. False for every other text.
bool readShortDecimal(std::string_view text, double& value) {
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr uint64_t kExactLimit = uint64_t(1) << 53;
  size_t i = text.size() > 0 && text[0] == '-' ? 1 : 0;
  uint64_t digits = 0;
  size_t digitCount = 0, decimals = 0;
  bool point = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (isDigit(c)) {
      if (digitCount == 17) return false;  // kept well inside 64 bits
      digits = digits * 10 + uint64_t(c - '0');
      ++digitCount;
      decimals += point;
    } else if (c == '.' && !point) {
      point = true;
    } else if (c == 'e' || c == 'E' || c == 'x' || c == 'X') {
      return false;
    } else {
      break;  // strtod stops at the first character that does not fit, as here
    }
  }
  if (digitCount == 0 || digits >= kExactLimit || decimals >= std::size(kPowersOfTen)) return false;
  value = double(digits) / kPowersOfTen[decimals];
  if (text[0] == '-') value = -value;
  return true;
}

}  // namespace

// Plain decimal numbers (what table files hold) are read with from_chars, which rounds exactly as strtod does;
// every other form (white space, '+', hexadecimal, out of range) goes to strtod itself.
double readReal(std::string_view text) {
  double shortValue;
  if (readShortDecimal(text, shortValue)) return shortValue;
  if (!text.empty() && (isDigit(text[0]) || text[0] == '-' || text[0] == '.')) {
    size_t sign = text[0] == '-' ? 1 : 0;
    bool hex = text.size() > sign + 1 && text[sign] == '0' && (text[sign + 1] | 0x20) == 'x';
    double value = 0.0;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!hex && result.ec == std::errc()) return value;
  }
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  std::string terminated(text);
  return strtod_l(terminated.c_str(), nullptr, cLocale);
}

}  // namespace TableUtil
