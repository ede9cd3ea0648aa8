// Property lists: each value kind read as text, integer and boolean, including values that have no exact reading;
// the values XML cannot hold as they are, left out before the list is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BinaryPropertyList.h"
#include "PropertyListShapesForTests.h"
#include "TestSupport.h"
#include "ZRPropertyList.h"
#include "ZRPropertyListDate.h"

namespace {

using zrplatform::PropertyList;
using zrplatform::PropertyListRefusal;
using Ref = zrfuzz::BinaryPropertyList::Ref;

std::string xmlList(const std::string& value) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>k</key>" + value +
         "</dict></plist>";
}

// A binary list {"k": "é" NUL "b"}, its text stored as UTF-16.
const std::string kBinaryTextWithZero(
    "bplist00\xd1\x01\x02Qkc\x00\xe9\x00\x00\x00" "b\x08\x0b\x0d\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00"
    "\x00\x00\x00\x03\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x14",
    55);

struct ValueCase {
  const char* name;
  std::string list;
  std::optional<std::string> text;
  std::optional<int64_t> integer;
  std::optional<bool> boolean;
};

TEST(PropertyList, ReadsEachValueOnlyWhereItHasAnExactReading) {
  const ValueCase cases[] = {
      {"text", xmlList("<string>com.example</string>"), "com.example", std::nullopt, std::nullopt},
      {"text of digits", xmlList("<string>-42</string>"), "-42", -42, true},
      {"text of digits past the range", xmlList("<string>99999999999999999999</string>"), "99999999999999999999",
       std::nullopt, std::nullopt},
      {"text with a zero byte", xmlList(std::string("<string>a\0b</string>", 20)), std::nullopt, std::nullopt,
       std::nullopt},
      {"binary text with a zero byte", kBinaryTextWithZero, std::nullopt, std::nullopt, std::nullopt},
      {"integer", xmlList("<integer>7</integer>"), "7", 7, true},
      {"negative integer", xmlList("<integer>-5</integer>"), "-5", -5, true},
      {"largest integer", xmlList("<integer>9223372036854775807</integer>"), "9223372036854775807", INT64_MAX, true},
      {"integer past the range", xmlList("<integer>18446744073709551615</integer>"), "18446744073709551615",
       std::nullopt, std::nullopt},
      {"real", xmlList("<real>2.9</real>"), std::nullopt, 2, true},
      {"negative real", xmlList("<real>-2.9</real>"), std::nullopt, -2, true},
      {"real past the range", xmlList("<real>1e300</real>"), std::nullopt, std::nullopt, std::nullopt},
      {"real not a number", xmlList("<real>nan</real>"), std::nullopt, std::nullopt, std::nullopt},
      {"real infinity", xmlList("<real>-infinity</real>"), std::nullopt, std::nullopt, std::nullopt},
      {"boolean", xmlList("<true/>"), std::nullopt, 1, true},
      {"text true", xmlList("<string>true</string>"), "true", std::nullopt, true},
      {"text YES", xmlList("<string>YES</string>"), "YES", std::nullopt, true},
      {"text 1", xmlList("<string>1</string>"), "1", 1, true},
      {"text No", xmlList("<string>No</string>"), "No", std::nullopt, false},
      {"text FALSE", xmlList("<string>FALSE</string>"), "FALSE", std::nullopt, false},
      {"data", xmlList("<data>AAE=</data>"), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PropertyList list = PropertyList::parse(c.list);
    ASSERT_TRUE(list.valid());
    EXPECT_EQ(list.string("k"), c.text);
    EXPECT_EQ(list.integer("k"), c.integer);
    EXPECT_EQ(list.boolean("k"), c.boolean);
    EXPECT_EQ(list.string("missing"), std::nullopt);
  }
}

TEST(PropertyList, TextArrayLeavesOutTextsWithAZeroByte) {
  PropertyList list = PropertyList::parse(
      xmlList(std::string("<array><string>a</string><string>b\0c</string><integer>1</integer><string>d</string>"
                          "</array>", 91)));
  EXPECT_EQ(list.stringArray("k"), (std::vector<std::string>{"a", "d"}));
}

TEST(PropertyList, OnlyADictionaryAtTheTopIsAList) {
  EXPECT_FALSE(PropertyList::parse("<plist version=\"1.0\"><array/></plist>").valid());
  EXPECT_FALSE(PropertyList::parse("not a list").valid());
  EXPECT_FALSE(PropertyList::parse("").valid());
  for (const char* nameless : {"<>", "</>", "< />"})
    EXPECT_FALSE(PropertyList::parse(std::string("<plist><dict>") + nameless + "</dict></plist>").valid()) << nameless;
}

// libplist keeps a key holding a zero byte and aborts on it in its key accessors: such lists never reach it.
TEST(PropertyList, AListWithAKeyHoldingAZeroByteIsRefused) {
  struct Case {
    const char* name;
    std::string (*make)();
  } cases[] = {
      {"UTF-16 key with U+0000",
       [] {
         zrfuzz::BinaryPropertyList list;
         auto key = list.utf16(std::u16string(u"a\u0000:Scores", 9));
         return list.bytes(list.dictionary({{key, list.boolean(true)}}));
       }},
      {"ASCII key with a zero byte",
       [] {
         zrfuzz::BinaryPropertyList list;
         return list.bytes(list.dictionary({{list.ascii(std::string("a\0b", 3)), list.boolean(true)}}));
       }},
      {"such a key in an inner dictionary",
       [] {
         zrfuzz::BinaryPropertyList list;
         auto inner = list.dictionary({{list.utf16(std::u16string(u"x\u0000", 2)), list.boolean(false)}});
         return list.bytes(list.dictionary({{list.ascii("k"), list.array({inner})}}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(zrplatform::parsePropertyListTree(c.make()));
    EXPECT_FALSE(PropertyList::parse(c.make()).valid());
  }
  zrfuzz::BinaryPropertyList fine;
  auto bytes = fine.bytes(fine.dictionary({{fine.utf16(u"k\u00e9"), fine.utf16(std::u16string(u"a\u0000b", 3))}}));
  EXPECT_TRUE(PropertyList::parse(bytes).contains("k\xc3\xa9")) << "a text holding a zero byte is no key";
}

// Each reference to an object becomes a copy in libplist's tree: a few hundred bytes must not become millions of
// nodes. Arrays of two references to the array before them: 2^22 nodes.
TEST(PropertyList, ABinaryListThatGrowsIntoAHugeTreeIsRefused) {
  zrfuzz::BinaryPropertyList binary;
  auto level = binary.boolean(true);
  for (int i = 0; i < 22; ++i) level = binary.array({level, level});
  EXPECT_FALSE(PropertyList::parse(binary.bytes(binary.dictionary({{binary.ascii("k"), level}}))).valid());
  zrfuzz::BinaryPropertyList shared;
  auto flag = shared.boolean(true);
  auto twice = shared.dictionary({{shared.ascii("a"), flag}, {shared.ascii("b"), flag}});
  EXPECT_TRUE(PropertyList::parse(shared.bytes(twice)).valid());
}

// A binary list may give a key twice; the XML written from it keeps the last value, so reading does too.
TEST(PropertyList, ARepeatedKeyReadsAsItsLastValueBeforeAndAfterWriting) {
  zrfuzz::BinaryPropertyList binary;
  auto key = binary.ascii("ZRMetricsOptOut");
  auto inner = binary.dictionary({{key, binary.boolean(false)}, {key, binary.boolean(true)}});
  PropertyList list = PropertyList::parse(binary.bytes(
      binary.dictionary({{key, binary.boolean(false)}, {binary.ascii("d"), inner}, {key, binary.boolean(true)}})));
  EXPECT_EQ(list.boolean("ZRMetricsOptOut"), true);
  EXPECT_EQ(list.dictionary("d").boolean("ZRMetricsOptOut"), true);
  PropertyList reread = PropertyList::parse(list.xml());
  EXPECT_EQ(reread.boolean("ZRMetricsOptOut"), true);
  EXPECT_EQ(reread.dictionary("d").boolean("ZRMetricsOptOut"), true);
}

// Dates XML cannot hold as they are (written as another date, or as "<date/>") go, wherever they lie in a value and
// however many references name them; so do texts holding a zero byte. Dates far from 2001 that do write back stay.
TEST(PropertyList, ValuesXMLCannotHoldAreRemovedBeforeWriting) {
  const double year1900 = -3187296000.0, year10000 = 252460800000.0;
  zrfuzz::BinaryPropertyList binary;
  const Ref tenThousand = binary.date(year10000);
  PropertyList list = PropertyList::parse(binary.bytes(binary.dictionary({
      {binary.ascii("near"), binary.date(86400.0)},
      {binary.ascii("far"), binary.date(1e15)},
      {binary.ascii("nan"), binary.date(std::nan(""))},
      {binary.ascii("inner"), binary.array({binary.ascii("x"), binary.utf16(std::u16string(u"a\u0000b", 3))})},
      {binary.ascii("shared"), binary.array({binary.array(std::vector<Ref>(10000, tenThousand))})},
      {binary.ascii("1900"), binary.array({binary.date(year1900)})},
      {binary.ascii("kept"), binary.ascii("yes")},
      {binary.ascii("set again"), binary.date(1e15)},
  })));
  list.setString("set again", "now a text");
  EXPECT_EQ(list.removeUnwritable(), (std::vector<std::string>{"far", "nan", "inner", "shared"}));
  const std::string xml = list.xml();
  EXPECT_EQ(xml.find("<date/>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find('\0'), std::string::npos);
  EXPECT_NE(xml.find("<date>2001-01-02T00:00:00Z</date>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<date>1900-01-01T00:00:00Z</date>"), std::string::npos) << xml;
  EXPECT_EQ(PropertyList::parse(xml).boolean("kept"), true);
  EXPECT_EQ(PropertyList::parse(xml).string("set again"), "now a text");

  // Read from XML: a day 0 of the year 0 is the last day of the year -1, which is written but reads back as 1899.
  PropertyList fromXml = PropertyList::parse(
      "<plist><dict><key>before</key><array><date>0-01-00T00:00:00Z</date></array>"
      "<key>1900</key><date>1900-01-01T00:00:00Z</date><key>9999</key><date>9999-12-31T23:59:59Z</date></dict></plist>");
  EXPECT_EQ(fromXml.removeUnwritable(), std::vector<std::string>{"before"});
}

// A day counted from 1970-01-01 in the proleptic Gregorian calendar, from its year, month and day.
int64_t dayOf(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
}

// The year and the length of the text the check gives a date are libplist's, and so is whether it reads back:
// around the first and last instant of years near and far, on both sides of 2001, and past every range.
TEST(PropertyList, ADatesYearAndTextAreTheWritersOwn) {
  std::vector<double> dates = {0, -0.5, 0.5, -1.5, 1e15, -1e15, std::nan(""), INFINITY, -INFINITY, 1e300, 0x1p62};
  for (int64_t year : {-29000, -2001, -2, -1, 0, 1, 999, 1000, 1582, 1900, 1932, 1970, 2000, 2001, 2038, 2069,
                       2100, 9999, 10000, 10001, 29000}) {
    const double start = static_cast<double>((dayOf(year, 1, 1) - dayOf(2001, 1, 1)) * 86400);
    for (double offset : {-1.0, -0.25, 0.0, 0.75, 86400.0 * 59, 86400.0 * 366})
      dates.push_back(start + offset);
  }
  for (double seconds : dates) {
    SCOPED_TRACE(seconds);
    zrfuzz::BinaryPropertyList binary;
    const std::string written =
        shapes::writtenDirectly(binary.bytes(binary.dictionary({{binary.ascii("d"), binary.date(seconds)}})));
    const size_t open = written.find("<date>"), close = written.find("</date>");
    const std::string text = open == std::string::npos ? "" : written.substr(open + 6, close - open - 6);
    const bool readsBack = !text.empty() && shapes::writtenDirectly(written) == written;
    const auto year = zrplatform::writtenDateYear(seconds);
    if (year) {
      EXPECT_EQ(text.substr(0, text.find('-', 1)), std::to_string(*year)) << text;
      EXPECT_EQ(zrplatform::writtenDateLength(*year), text.size()) << text;
      EXPECT_EQ(zrplatform::dateYearReadsBack(*year), readsBack) << text;
    } else {
      EXPECT_FALSE(readsBack) << text;
    }
    EXPECT_EQ(zrplatform::writtenDateLengthOfAnyDate(seconds), text.size()) << text;
  }
}

}  // namespace
