// Property lists: each value kind read as text, integer and boolean, including values that have no exact reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZRPropertyList.h"

namespace {

using zrplatform::PropertyList;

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
}

}  // namespace
