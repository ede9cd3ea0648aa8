/*
 * Tests the table cell classes and TableUtil helpers. It covers how integer, real, boolean and
 * string cells parse text, print values and escape them for XML and JSON. It also checks readReal
 * against strtod, cellSubstitute, and the default texts per column type. The helpers turn a cell's
 * utf16 output into std::string through mirror, so expectations are plain literals.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "TableCells.h"
#include "TableUtil.h"
#include "TextHelpers.h"

using tablestest::mirror;

namespace {

template <class Cell>
std::string textOf(const Cell& cell) {
  utf16 out;
  cell.stringValue(out);
  return mirror(out);
}

std::string xmlOf(const ITableCell& cell) {
  // Starting from "stale" shows that the escape replaces the output instead of appending to it.
  utf16 out(u"stale");
  cell.xmlEscapedValue(out);
  return mirror(out);
}

std::string jsonOf(const ITableCell& cell) {
  utf16 out(u"stale");
  cell.jsonEscapedValue(out);
  return mirror(out);
}

}  // namespace

TEST(TableCells, NewCellsHoldInitialValuesAndTheirKind) {
  TableIntCell integer(ColumnType::Boolean);
  TableRealCell real(ColumnType::Angle);
  TableStringCell text(ColumnType::Sound);
  EXPECT_EQ(integer.value(), 0);
  EXPECT_EQ(real.value(), 0.0);
  EXPECT_EQ(text.value().size(), 0);
  // The three cell classes report kinds 0, 1 and 2 whatever column type they were given.
  EXPECT_EQ(integer.kind(), 0);
  EXPECT_EQ(real.kind(), 1);
  EXPECT_EQ(text.kind(), 2);
  EXPECT_EQ(integer.columnType(), ColumnType::Boolean);
  EXPECT_EQ(text.columnType(), ColumnType::Sound);
}

template <class T>
struct ParseCase {
  const char* text;
  T value;
  const char* printed;
};

// Sets a new cell of class Cell from each text; checks the value it holds and the text it prints.
template <class Cell, class T, size_t N>
void expectParsed(const ParseCase<T> (&cases)[N]) {
  for (const auto& c : cases) {
    // A fresh cell per case keeps any earlier value from carrying over.
    Cell cell;
    cell.setValue(utf16(c.text));
    EXPECT_EQ(cell.value(), c.value) << c.text;
    EXPECT_EQ(textOf(cell), c.printed);
  }
}

TEST(TableCells, IntegerText) {
  // The leading number is taken and the rest ignored: "2.5" stops at the point. Out-of-range texts
  // clamp to INT_MAX and INT_MIN.
  const ParseCase<int> cases[] = {
      {"12abc", 12, "12"},          {"abc", 0, "0"},         {" 7", 7, "7"}, {"-5", -5, "-5"}, {"", 0, "0"},
      {"99999999999", INT_MAX, "2147483647"}, {"-99999999999", INT_MIN, "-2147483648"}, {"2.5", 2, "2"},
  };
  expectParsed<TableIntCell>(cases);
}

TEST(TableCells, RealText) {
  // Reals print with six decimals, so -0.1234567 prints as -0.123457. Exponent and hex forms are
  // accepted.
  const ParseCase<double> cases[] = {
      {" 3.25", 3.25, "3.250000"}, {"2.5", 2.5, "2.500000"}, {"abc", 0.0, "0.000000"},
      {"-0.1234567", -0.1234567, "-0.123457"}, {"1e3", 1000.0, "1000.000000"}, {"0x1p3", 8.0, "8.000000"},
  };
  expectParsed<TableRealCell>(cases);
}

// "%lf" of a large value is hundreds of characters long; it must come out whole.
// Reals are read exactly as the C library's strtod reads them in the "C" locale, bit for bit: printed reals, other
// decimal forms, and texts that stop early.
TEST(TableUtil, ReadRealMatchesStrtod) {
  std::vector<std::string> texts = {"2.5",   "-0",     "-0.000000", ".5",      "-.25",    "1.",     "1.2.3",
                                    "1e3",   "1.5E-2", "0x1p4",     " 7.25",   "+3.5",    "12abc",  "inf",
                                    "-nan",  "",       "-",         ".",       "0.1",     "123456789012345678",
                                    "9007199254740993", "0.30000000000000004", "1.7976931348623157e308"};
  std::mt19937_64 random(11);
  for (int i = 0; i < 2000; ++i) {
    // A random 53-bit integer scaled by 2^k, k from -60 to 19, is always an exact double. Odd i
    // prints "%lf", dropping digits past six decimals, even i "%.17g"; every third value is
    // negated.
    double value = std::ldexp(double(random() % (uint64_t(1) << 53)), int(random() % 80) - 60);
    char printed[352];
    snprintf(printed, sizeof printed, i % 2 ? "%lf" : "%.17g", i % 3 ? value : -value);
    texts.push_back(printed);
  }
  for (const std::string& text : texts) {
    double expected = strtod(text.c_str(), nullptr);
    double read = TableUtil::readReal(text);
    // Comparing bytes makes -0 differ from 0 and requires NaN to match NaN bit for bit, which
    // EXPECT_EQ on doubles would not.
    EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << text << ": " << read << " against " << expected;
  }
}

TEST(TableCells, LargeRealsPrintInFull) {
  for (double value : {1e300, -1.7976931348623157e308, 123456789012345678901234567890.0}) {
    TableRealCell cell;
    cell.setValue(value);
    // "%lf" of about 1.8e308 is 309 integer digits plus sign, point and six decimals, which fits
    // in 400.
    char expected[400];
    snprintf(expected, sizeof expected, "%lf", value);
    EXPECT_EQ(textOf(cell), expected);
  }
}

TEST(TableCells, BooleanText) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"False", 0}, {"FALSE", 0}, {"false", 0}, {"0", 0}, {"00", 0}, {"0x", 0}, {"TRUE", 1}, {"true", 1},
      {"yes", 1},   {"1", 1},     {"01", 1},    {"007", 1}, {"", 1},  {"false ", 1}, {"2", 1},
  };
  for (const auto& c : cases) {
    TableIntCell cell(ColumnType::Boolean);
    cell.setValue(utf16(c.text));
    EXPECT_EQ(cell.value(), c.value) << '"' << c.text << '"';
    // Booleans print as "1" or "0", not as words.
    EXPECT_EQ(textOf(cell), c.value ? "1" : "0");
  }
}

TEST(TableCells, TypedSetValueKeepsTheType) {
  TableIntCell cell(ColumnType::Boolean);
  // A number set directly is kept as is, 5 in a Boolean cell, unlike text, which parses to 0 or 1.
  cell.setValue(5);
  EXPECT_EQ(cell.value(), 5);
  EXPECT_EQ(cell.columnType(), ColumnType::Boolean);
  EXPECT_EQ(textOf(cell), "5");
  TableStringCell text;
  // String cells keep their text untrimmed.
  text.setValue(utf16(u" 12 "));
  EXPECT_EQ(textOf(text), " 12 ");
}

TEST(TableCells, XmlEscapedText) {
  struct Case {
    const char* text;
    const char* escaped;
  } cases[] = {
      {"a<b,\"c\"", "a&lt;b\\,&quot;c&quot;"},
      {"\n", "\\n"},
      {"a\tb\rc", "a\\tb\\rc"},
      {"&&", "&amp;&amp;"},
      {"'x'>", "&apos;x&apos;&gt;"},
      {"C:\\", "C:\\\\"},  // a backslash is written doubled so that it reads back as itself
      {"\\,", "\\\\\\,"},
      {"", ""},
      {"plain", "plain"},
  };
  for (const auto& c : cases) {
    TableStringCell cell;
    cell.setValue(utf16(c.text));
    EXPECT_EQ(xmlOf(cell), c.escaped) << c.text;
  }
}

TEST(TableCells, NumbersEscapeAsTheirText) {
  TableIntCell integer;
  integer.setValue(5);
  TableRealCell real;
  real.setValue(1.5);
  EXPECT_EQ(xmlOf(integer), "5");
  EXPECT_EQ(jsonOf(integer), "5");
  EXPECT_EQ(xmlOf(real), "1.500000");
  EXPECT_EQ(jsonOf(real), "1.500000");
}

TEST(TableCells, JsonEscapesQuotesOnly) {
  TableStringCell cell;
  cell.setValue(utf16("say \"hi\" <now>"));
  // The JSON form only puts a backslash before double quotes; angle brackets stay.
  EXPECT_EQ(jsonOf(cell), "say \\\"hi\\\" <now>");
}

TEST(TableUtil, CellSubstitute) {
  struct Case {
    const char16_t* text;
    char16_t c;
    const char16_t* replacement;
    std::u16string result;
  } cases[] = {
      {u"&&", u'&', u"&amp;", u"&amp;&amp;"},
      {u"aXa", u'a', u"aa", u"aaXaa"},  // inserted text is not scanned again
      {u"abc", u'x', u"yy", u"abc"},
      {u"", u'x', u"yy", u""},
      {u"a,b", u',', u"", u"ab"},
      {u"\U0001F600,", u',', u"\\,", u"\U0001F600\\,"},
  };
  for (const auto& c : cases) {
    utf16 text(c.text);
    TableUtil::cellSubstitute(text, c.c, c.replacement);
    EXPECT_EQ(tablestest::units(text), c.result);
    EXPECT_EQ(mirror(text), mirror(utf16(c.result.c_str())));
  }
}

TEST(TableUtil, DefaultTexts) {
  // Indices 2, 3 and 5 default to "0" and 4 to "False"; the rest, and the out-of-range 8 and -1,
  // give "".
  const std::u16string expected[] = {u"", u"", u"0", u"0", u"False", u"0", u"", u""};
  for (int type = 0; type <= 7; ++type) {
    EXPECT_EQ(std::u16string(TableUtil::defaultText(static_cast<ColumnType>(type))), expected[type]) << type;
  }
  EXPECT_EQ(std::u16string(TableUtil::defaultText(static_cast<ColumnType>(8))), u"");
  EXPECT_EQ(std::u16string(TableUtil::defaultText(static_cast<ColumnType>(-1))), u"");
}
