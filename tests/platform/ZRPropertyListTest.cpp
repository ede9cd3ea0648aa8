// Property lists: each value kind read as text, integer and boolean, including values that have no exact reading.
#include <gtest/gtest.h>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BinaryPropertyList.h"
#include "PropertyListShapes.h"
#include "PropertyListTree.h"
#include "TestSupport.h"
#include "ZRPropertyList.h"
#include "ZRPropertyListCheck.h"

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

TEST(PropertyList, ValuesXMLCannotHoldAreRemovedBeforeWriting) {
  zrfuzz::BinaryPropertyList binary;
  PropertyList list = PropertyList::parse(binary.bytes(binary.dictionary({
      {binary.ascii("near"), binary.date(86400.0)},
      {binary.ascii("far"), binary.date(1e15)},
      {binary.ascii("nan"), binary.date(std::nan(""))},
      {binary.ascii("inner"), binary.array({binary.ascii("x"), binary.utf16(std::u16string(u"a\u0000b", 3))})},
      {binary.ascii("kept"), binary.ascii("yes")},
  })));
  EXPECT_EQ(list.removeUnwritable(), (std::vector<std::string>{"far", "nan", "inner"}));
  const std::string xml = list.xml();
  EXPECT_EQ(xml.find("<date/>"), std::string::npos) << xml;
  EXPECT_EQ(xml.find('\0'), std::string::npos);
  EXPECT_NE(xml.find("<date>2001-01-02T00:00:00Z</date>"), std::string::npos) << xml;
  EXPECT_EQ(PropertyList::parse(xml).boolean("kept"), true);
}


namespace shapes {

// Lists of the shapes that cost a reader its time, memory or stack, made here at any size. Each has a dictionary
// at its top, as every list the player reads.

// A datum of `bytes` bytes under `outer` references to an array (or set) of `inner` references to it.
std::string sharedDatum(size_t bytes, size_t outer, size_t inner, bool sets = false) {
  zrfuzz::BinaryPropertyList list;
  const Ref datum = list.data(std::string(bytes, 'x'));
  const Ref level = sets ? list.set(std::vector<Ref>(inner, datum)) : list.array(std::vector<Ref>(inner, datum));
  return list.bytes(list.dictionary({{list.ascii("k"), list.array(std::vector<Ref>(outer, level))}}));
}

// A dictionary of `keys` keys that all name one text of `bytes` bytes.
std::string keysNamingOneText(size_t keys, size_t bytes) {
  zrfuzz::BinaryPropertyList list;
  const Ref key = list.ascii(std::string(bytes, 'k'));
  return list.bytes(list.dictionary(std::vector<std::pair<Ref, Ref>>(keys, {key, list.boolean(true)})));
}

// The first `count` keys of zrfuzz::hashSharingKey: all share one chain of libplist's table.
std::vector<std::string> hashSharingKeys(size_t count, int bits, const char* one = "Ab", const char* other = "BA") {
  std::vector<std::string> keys;
  for (size_t i = 0; i < count; ++i) keys.push_back(zrfuzz::hashSharingKey(i, bits, one, other));
  return keys;
}

// `count` keys (up to 4,096), each with a chain of libplist's table (its hash kept to 12 bits) to itself.
std::vector<std::string> ownChainKeys(size_t count) {
  std::vector<bool> taken(4096);
  std::vector<std::string> keys;
  for (uint32_t i = 0; keys.size() < count; ++i) {
    const std::string key = "k" + std::to_string(i);
    uint32_t hash = 5381;
    for (char c : key) hash = hash * 33 + static_cast<uint32_t>(static_cast<signed char>(c));
    if (!taken[hash & 0xfff]) taken[hash & 0xfff] = true, keys.push_back(key);
  }
  return keys;
}

// A dictionary of `keys`, all giving one value, with `names` further offset-table entries naming it; at the top, an
// array of the dictionary or (`allNamed`) of all its names.
std::string namedDictionary(const std::vector<std::string>& keys, size_t names, bool allNamed) {
  zrfuzz::BinaryPropertyList list;
  const Ref value = list.boolean(true);
  std::vector<std::pair<Ref, Ref>> members;
  for (const auto& key : keys) members.emplace_back(list.ascii(key), value);
  const Ref dictionary = list.dictionary(members);
  std::vector<Ref> aliases;
  for (size_t i = 0; i < names; ++i) aliases.push_back(list.alias(dictionary));
  return list.bytes(list.array(allNamed ? aliases : std::vector<Ref>{dictionary}));
}

// `depth` levels: a dictionary holding arrays, each holding the next.
std::string nestedArrays(size_t depth) {
  zrfuzz::BinaryPropertyList list;
  Ref level = list.array({});
  for (size_t i = 2; i < depth; ++i) level = list.array({level});
  return list.bytes(list.dictionary({{list.ascii("k"), level}}));
}

std::string xmlNestedArrays(size_t depth) {
  std::string xml = "<plist version=\"1.0\"><dict><key>k</key>";
  for (size_t i = 1; i < depth; ++i) xml += "<array>";
  for (size_t i = 1; i < depth; ++i) xml += "</array>";
  return xml + "</dict></plist>";
}

// `depth` dictionaries, each giving "k" twice: false, then the next (the innermost: false, then true).
std::string nestedRepeatedKeys(size_t depth) {
  zrfuzz::BinaryPropertyList list;
  const Ref k = list.ascii("k"), no = list.boolean(false);
  Ref level = list.dictionary({{k, no}, {k, list.boolean(true)}});
  for (size_t i = 1; i < depth; ++i) level = list.dictionary({{k, no}, {k, level}});
  return list.bytes(level);
}

std::string xmlNestedRepeatedKeys(size_t depth) {
  std::string xml = "<plist version=\"1.0\">";
  for (size_t i = 1; i < depth; ++i) xml += "<dict><key>k</key><false/><key>k</key>";
  xml += "<dict><key>k</key><false/><key>k</key><true/></dict>";
  for (size_t i = 1; i < depth; ++i) xml += "</dict>";
  return xml + "</plist>";
}

// At the top, or (binary, `nested`) in a top array.
std::string dictionaryOf(const std::vector<std::string>& keys, bool xml, bool nested = false) {
  if (xml) {
    std::string list = "<plist version=\"1.0\"><dict>";
    for (const auto& key : keys) list += "<key>" + key + "</key><true/>";
    return list + "</dict></plist>";
  }
  zrfuzz::BinaryPropertyList list;
  const Ref value = list.boolean(true);
  std::vector<std::pair<Ref, Ref>> members;
  for (const auto& key : keys) members.emplace_back(list.ascii(key), value);
  const Ref dictionary = list.dictionary(members);
  return list.bytes(nested ? list.array({dictionary}) : dictionary);
}

// An XML dictionary of `keys` keys, then the key at `place` given `again` more times.
std::string xmlKeyGivenAgain(size_t keys, size_t place, size_t again) {
  std::string list = "<plist version=\"1.0\"><dict>";
  for (size_t i = 0; i < keys; ++i) list += "<key>k" + std::to_string(i) + "</key><true/>";
  for (size_t i = 0; i < again; ++i) list += "<key>k" + std::to_string(place) + "</key><false/>";
  return list + "</dict></plist>";
}

}  // namespace shapes

// Every shape is read or refused by what its tree would hold, counted on the bytes: a reference is a copy, so
// nodes and the bytes they copy are both bounded, and so are the depth of nesting and the steps libplist takes to
// place keys. Where a list is refused, the counts show where the check stopped; where it is read, they are the
// tree's.
TEST(PropertyListCheck, ShapesAreReadOrRefusedByWhatTheirTreeWouldHold) {
  const zrplatform::PropertyListLimits limits;
  const auto ownChainKeys = shapes::ownChainKeys(4096);
  uint64_t ownChainKeyBytes = 0;
  for (const auto& key : ownChainKeys) ownChainKeyBytes += key.size();
  // The steps of a dictionary's keys are counted exactly where they are few; of a list refused for them, they passed
  // the limit by at most the key that passed it (given in the case); of the other dictionaries of many keys, they
  // are at most the figure given.
  struct Case {
    const char* name;
    std::string list;
    PropertyListRefusal refusal;
    zrplatform::PropertyListShape counted;
    bool stepsAtMost = false;
  } cases[] = {
      // Nodes within their limit (a million and some), but a gigabyte of copies: refused after 33 copies of the
      // inner array have passed the 32 MiB.
      {"1 KiB under 1000 x 1000 references", shapes::sharedDatum(1024, 1000, 1000),
       PropertyListRefusal::kTooManyBytes, {1 + 33 * 1001, 33 * 1000 * 1024, 2}},
      {"the same under sets", shapes::sharedDatum(1024, 1000, 1000, true), PropertyListRefusal::kTooManyBytes,
       {1 + 33 * 1001, 33 * 1000 * 1024, 2}},
      {"100 bytes under 1000 references", shapes::sharedDatum(100, 1, 1000), PropertyListRefusal::kNone,
       {1 + 1 + 1 + 1 + 1000, 1 + 100 * 1000, 3}},
      // Each key is a node of the tree, and its text a copy: its bytes are counted as they are read.
      {"100 keys naming one text of 1 MiB", shapes::keysNamingOneText(100, 1 << 20),
       PropertyListRefusal::kTooManyBytes, {0, 33 << 20, 0}},
      // libplist refuses a cycle too.
      {"an array holding itself",
       std::string("bplist00\xa1\x00\x08", 11) + std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + '\x01' +
           std::string(15, '\0') + '\x0a',
       PropertyListRefusal::kMalformed, {0, 0, 0}},
      // The other names of the dictionary are never read: nothing refers to them. (Past the first 250, a key of a
      // chain of its own is placed at no cost.)
      {"a dictionary of 4,096 keys that 20,000 more names share", shapes::namedDictionary(ownChainKeys, 20000, false),
       PropertyListRefusal::kNone, {1 + 1 + 2 * 4096, ownChainKeyBytes, 2, 100000}, true},
      // Each name is a copy, and so are its keys' steps (0 + 1 + 2 for three keys of one letter).
      {"two names of a dictionary of three keys", shapes::namedDictionary({"a", "b", "c"}, 2, true),
       PropertyListRefusal::kNone, {1 + 2 * 7, 2 * 3, 2, 2 * 3}},
      // The references read pass the limit at the 126th name.
      {"an array of those 20,000 names", shapes::namedDictionary(ownChainKeys, 20000, true),
       PropertyListRefusal::kTooManyNodes, {20000 + 126 * 8192, 0, 0}},
      {"dictionaries giving a key twice, 100 nested", shapes::nestedRepeatedKeys(100), PropertyListRefusal::kNone,
       {4 * 100 + 1, 2 * 100, 100}},
      {"dictionaries giving a key twice, 5,000 nested", shapes::nestedRepeatedKeys(5000),
       PropertyListRefusal::kTooDeep, {0, 0, limits.depth + 1}},
      // Each dictionary: the key placed at once, then compared with itself ("k" and its end: 2 steps) and its
      // value replaced by walking the dictionary's list to it and back in (2 steps).
      {"the same in XML, 100 nested", shapes::xmlNestedRepeatedKeys(100), PropertyListRefusal::kNone,
       {0, 0, 100, 4 * 100}},
      {"the same in XML, 5,000 nested", shapes::xmlNestedRepeatedKeys(5000), PropertyListRefusal::kTooDeep,
       {0, 0, limits.depth + 1, 4 * limits.depth}},
      {"arrays nested to the limit", shapes::nestedArrays(limits.depth), PropertyListRefusal::kNone,
       {limits.depth + 1, 1, limits.depth}},
      {"arrays nested 100,000 deep", shapes::nestedArrays(100000), PropertyListRefusal::kTooDeep,
       {0, 0, limits.depth + 1}},
      {"XML arrays nested to the limit", shapes::xmlNestedArrays(limits.depth), PropertyListRefusal::kNone,
       {0, 0, limits.depth}},
      {"XML arrays nested 100,000 deep", shapes::xmlNestedArrays(100000), PropertyListRefusal::kTooDeep,
       {0, 0, limits.depth + 1}},
      // Past 250 keys, each key of 4,096 is compared with all those before it (the whole text of 24 letters, as
      // their lengths are equal: 25 steps a key, up to 204,800 for the last).
      {"4,096 XML keys that share libplist's hash", shapes::dictionaryOf(shapes::hashSharingKeys(4096, 12), true),
       PropertyListRefusal::kTooManySteps, {0, 0, 1, 2 * 4096 * 25}},
      // A binary list is read without those steps, but takes them once written as XML, as a changed file is.
      {"the same as a binary list's top dictionary", shapes::dictionaryOf(shapes::hashSharingKeys(4096, 12), false),
       PropertyListRefusal::kTooManySteps, {0, 0, 0, 2 * 4096 * 25}},
      {"the same inside a binary list", shapes::dictionaryOf(shapes::hashSharingKeys(4096, 12), false, true),
       PropertyListRefusal::kTooManySteps, {0, 0, 0, 2 * 4096 * 25}},
      // Past the first 250, a key of a chain of its own is placed at no cost.
      {"4,096 XML keys, each of a chain of its own", shapes::dictionaryOf(ownChainKeys, true),
       PropertyListRefusal::kNone, {0, 0, 1, 100000}, true},
      {"the same as a binary list's top dictionary", shapes::dictionaryOf(ownChainKeys, false),
       PropertyListRefusal::kNone, {1 + 2 * 4096, ownChainKeyBytes, 1, 100000}, true},
      // Each value given again is found by walking the dictionary's list to the key's place, twice: 3,998 steps
      // for the 1,000th key.
      {"an XML key given again 1,000 times at the far end", shapes::xmlKeyGivenAgain(1000, 999, 1000),
       PropertyListRefusal::kNone, {0, 0, 1, 1000 * 3998 + 100000}, true},
      {"an XML key given again 10,000 times at the far end", shapes::xmlKeyGivenAgain(10000, 9999, 10000),
       PropertyListRefusal::kTooManySteps, {0, 0, 1, 200000}},
      {"an XML key given again 10,000 times at its first place", shapes::xmlKeyGivenAgain(10000, 0, 10000),
       PropertyListRefusal::kNone, {0, 0, 1, 500000}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = zrplatform::checkPropertyList(c.list, limits);
    EXPECT_EQ(checked.refusal, c.refusal);
    EXPECT_EQ(checked.shape.nodes, c.counted.nodes);
    EXPECT_EQ(checked.shape.bytes, c.counted.bytes);
    EXPECT_EQ(checked.shape.depth, c.counted.depth);
    if (c.refusal == PropertyListRefusal::kTooManySteps) {
      EXPECT_GT(checked.shape.steps, limits.steps);
      EXPECT_LE(checked.shape.steps, limits.steps + c.counted.steps);
    } else if (c.stepsAtMost) {
      EXPECT_LE(checked.shape.steps, c.counted.steps);
    } else {
      EXPECT_EQ(checked.shape.steps, c.counted.steps);
    }
    std::string refusal;
    auto tree = zrplatform::parsePropertyListTree(c.list, &refusal);
    EXPECT_EQ(tree != nullptr, c.refusal == PropertyListRefusal::kNone) << refusal;
    EXPECT_EQ(refusal.empty(), c.refusal == PropertyListRefusal::kNone);
    if (!tree) continue;
    const auto shape = zrfuzz::treeShape(tree.get());
    EXPECT_EQ(shape.depth, c.counted.depth);
    if (c.counted.nodes && checked.rewritten.empty()) {
      EXPECT_EQ(shape.nodes, c.counted.nodes);
    }
  }
}

// libplist's hash takes a key's bytes as signed chars: "B\xff" and "A " share its value as "Ab" and "BA" do, and
// keys made of them cost as many steps.
TEST(PropertyListCheck, KeysSharingTheHashAsSignedCharsCostAsMany) {
  const auto ascii = zrplatform::checkPropertyList(shapes::dictionaryOf(shapes::hashSharingKeys(4096, 12), true));
  const auto signedChars =
      zrplatform::checkPropertyList(shapes::dictionaryOf(shapes::hashSharingKeys(4096, 12, "B\xff", "A "), true));
  EXPECT_EQ(signedChars.refusal, PropertyListRefusal::kTooManySteps);
  EXPECT_EQ(signedChars.shape.steps, ascii.shape.steps);
}

TEST(PropertyListCheck, ARefusedFileSaysWhy) {
  zrtest::TempDir dir;
  const std::string path = dir.write("Info.plist", shapes::xmlNestedArrays(1000));
  std::string error;
  EXPECT_FALSE(PropertyList::load(path, &error).valid());
  EXPECT_EQ(error, path + " is refused: its arrays and dictionaries nest deeper than 128 levels");
}

// libplist's XML reader keeps no depth of its own: the check follows the text as it does, so a tag that only
// looks like one (in a comment, a text, a document type) adds no level and one it reads (after a top written
// empty, or with a zero byte in its name) is not missed.
TEST(PropertyListCheck, AnXMLListsDepthIsThatOfTheTreeItsReaderBuilds) {
  const struct {
    const char* name;
    std::string xml;
    uint64_t depth;
  } cases[] = {
      {"tags in a comment", "<plist><array><!-- <array><array> --><array/></array></plist>", 2},
      {"closing tags in character data",
       "<plist><array><array><string><![CDATA[</array></array>]]></string><array/></array></array></plist>", 3},
      {"a closing tag in a comment inside a text",
       "<plist><array><string>a<!-- </array> -->b</string><array><array/></array></array></plist>", 3},
      {"a quoted '>' in an attribute", "<plist><array a=\"x>y\"><array/></array></plist>", 2},
      {"a document type naming tags",
       "<?xml version=\"1.0\"?><!DOCTYPE plist [ <!ENTITY x \"<array>\"> ]><plist><array/></plist>", 1},
      {"nodes after a top written empty", "<plist><array/><array><array/></array></plist>", 3},
      {"tags after the top is closed", "<plist><array></array></plist><array><array><array/></array></array>", 1},
      {"a zero byte in a tag's name", std::string("<plist><array\0x><array/></array></plist>", 40), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(zrplatform::checkPropertyList(c.xml).shape.depth, c.depth);
    auto tree = zrplatform::parsePropertyListTree(c.xml);
    ASSERT_TRUE(tree);
    EXPECT_EQ(zrfuzz::treeShape(tree.get()).depth, c.depth);
  }
  // The reader builds a value before a key given again replaces it: that one is counted too.
  const std::string replaced = "<plist><dict><key>k</key><array><array/></array><key>k</key><true/></dict></plist>";
  EXPECT_EQ(zrplatform::checkPropertyList(replaced).shape.depth, 3u);
  EXPECT_EQ(zrfuzz::treeShape(zrplatform::parsePropertyListTree(replaced).get()).depth, 1u);
}

// A binary dictionary that gives a key again is read with the key at its first place and its last value, at any
// depth, without copying what lies under it: the list reads as its XML form does.
TEST(PropertyListCheck, RepeatedKeysKeepTheirFirstPlaceAndLastValueAtAnyDepth) {
  const auto checked = zrplatform::checkPropertyList(shapes::nestedRepeatedKeys(100));
  EXPECT_FALSE(checked.rewritten.empty());
  PropertyList binary = PropertyList::parse(shapes::nestedRepeatedKeys(100));
  PropertyList xml = PropertyList::parse(shapes::xmlNestedRepeatedKeys(100));
  ASSERT_TRUE(binary.valid());
  EXPECT_EQ(binary.xml(), xml.xml());
  PropertyList inner = binary.dictionary("k");
  for (int i = 2; i < 100; ++i) inner = inner.dictionary("k");
  EXPECT_EQ(inner.boolean("k"), true);

  zrfuzz::BinaryPropertyList list;
  const Ref a = list.ascii("a"), b = list.utf16(u"b");
  const std::string order = list.bytes(list.dictionary({{a, list.ascii("1")},
                                                        {b, list.ascii("2")},
                                                        {list.utf16(u"a"), list.ascii("3")},
                                                        {list.ascii("c"), list.utf16(std::u16string(u"x\0y", 3))},
                                                        {list.ascii("c"), list.ascii("4")}}));
  const std::string written = PropertyList::parse(order).xml();
  EXPECT_LT(written.find("<key>a</key>"), written.find("<key>b</key>")) << written;
  EXPECT_EQ(PropertyList::parse(written).string("a"), "3");
  EXPECT_EQ(PropertyList::parse(written).string("c"), "4") << "a text holding a zero byte, given before, is gone";

  // UTF-16 keys that libplist reads as "a": an unpaired trail surrogate is dropped, and a second lead surrogate
  // drops the first.
  zrfuzz::BinaryPropertyList surrogates;
  PropertyList same = PropertyList::parse(surrogates.bytes(surrogates.dictionary({
      {surrogates.ascii("a"), surrogates.ascii("1")},
      {surrogates.utf16(std::u16string(u"a\xdc00", 2)), surrogates.ascii("2")},
      {surrogates.utf16(std::u16string(u"a\xd800\xd800\xdc00", 4)), surrogates.ascii("3")},
  })));
  EXPECT_EQ(same.string("a"), "3");
  EXPECT_EQ(same.xml().find("<key>a</key>"), same.xml().rfind("<key>a</key>")) << same.xml();

  // Fifteen keys kept: the rewritten dictionary's count no longer fits in its marker.
  zrfuzz::BinaryPropertyList fifteen;
  std::vector<std::pair<Ref, Ref>> members;
  for (int i = 0; i < 15; ++i)
    members.emplace_back(fifteen.ascii("k" + std::to_string(i)), fifteen.ascii(std::to_string(i)));
  members.emplace_back(fifteen.ascii("k3"), fifteen.ascii("last"));
  PropertyList many = PropertyList::parse(fifteen.bytes(fifteen.dictionary(members)));
  EXPECT_EQ(many.string("k3"), "last");
  EXPECT_EQ(many.string("k14"), "14");
}

// Written again, a list is read from bytes that go on past its offset table: every object is checked as libplist
// checks it, so that a list it refuses (an integer cut short by the table, a value given before under a repeated
// key that it cannot read) stays refused.
TEST(PropertyListCheck, AListTheReaderRefusesStaysRefusedWithItsRepeatedKeysWrittenAway) {
  // [{a, b, c, d, a: true}, an eight-byte integer whose bytes would be the table's].
  const std::string cutShort(
      "bplist00\xa2\x01\x07\xd5\x02\x03\x04\x05\x02\x06\x06\x06\x06\x06\x51\x61\x51\x62\x51\x63\x51\x64"
      "\x09\x13\x08\x0b\x16\x18\x1a\x1c\x1e\x1f\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00"
      "\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x20",
      72);
  zrfuzz::BinaryPropertyList list;
  const Ref a = list.ascii("a");
  const std::string unreadableFirst =
      list.bytes(list.dictionary({{a, list.utf16(u"")}, {a, list.boolean(true)}}));  // no UTF-16 text of no units
  for (const std::string& bytes : {cutShort, unreadableFirst}) {
    plist_t direct = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &direct);
    EXPECT_EQ(direct, nullptr);
    plist_free(direct);
    EXPECT_EQ(zrplatform::checkPropertyList(bytes).refusal, PropertyListRefusal::kMalformed);
  }
}

// libplist unescapes a text's entities by moving the rest of the text for each: a long text full of them is read
// in short parts instead, which the reader joins into the same text. An entity is never cut, even one the reader
// reads with a name that only begins like one it knows.
TEST(PropertyListCheck, ALongTextFullOfEntitiesReadsTheSameInShortParts) {
  std::string text, written;
  for (int i = 0; i < 2000; ++i) {
    text += "a<b&c>";
    written += "a&lt;b&amp;c&gt;";
  }
  text += "&";
  written += "&amp&amp;";  // one entity to the reader: "amp&amp", read as "&"
  for (int i = 0; i < 100; ++i) text += "\xc3\xa9\xc3\xa9", written += "&#xe9;&#233;";
  const std::string xml = "<plist version=\"1.0\"><dict><key>k&lt;</key><string>" + written +
                          "</string><key>short</key><string>&lt;&amp;</string></dict></plist>";
  const auto checked = zrplatform::checkPropertyList(xml);
  ASSERT_EQ(checked.refusal, PropertyListRefusal::kNone);
  EXPECT_GT(checked.rewritten.size(), xml.size()) << "the long text is cut";
  PropertyList list = PropertyList::parse(xml);
  EXPECT_TRUE(list.string("k<") == text);
  EXPECT_EQ(list.string("short"), "<&");
  plist_t direct = nullptr;
  plist_from_memory(xml.data(), static_cast<uint32_t>(xml.size()), &direct);
  ASSERT_TRUE(direct);
  EXPECT_EQ(list.xml(), zrplatform::propertyListXml(direct));
  plist_free(direct);
  const std::string plain =
      "<plist><dict><key>k</key><string>" + std::string(1000, 'x') + "&amp;</string></dict></plist>";
  EXPECT_TRUE(zrplatform::checkPropertyList(plain).rewritten.empty()) << "a text of one entity is read as it is";
  // Character data is never unescaped, and never cut.
  std::string entities;
  for (int i = 0; i < 200; ++i) entities += "&amp;";
  const std::string characterData =
      "<plist><dict><key>k</key><string><![CDATA[" + entities + "]]></string></dict></plist>";
  EXPECT_TRUE(zrplatform::checkPropertyList(characterData).rewritten.empty());
  EXPECT_EQ(PropertyList::parse(characterData).string("k"), entities);
  // The reader copies a part up to its first zero byte: the entities after it stay as they are, even one it
  // could not read, and so nothing after it is cut.
  for (const char* last : {"&amp;", "&bogus;"}) {
    const std::string zero = "<plist><dict><key>k</key><string>&amp;" + std::string(1, '\0') + std::string(200, 'x') +
                             last + "</string></dict></plist>";
    plist_t original = nullptr;
    plist_from_memory(zero.data(), static_cast<uint32_t>(zero.size()), &original);
    ASSERT_TRUE(original) << last;
    auto read = zrplatform::parsePropertyListTree(zero);
    ASSERT_TRUE(read) << last;
    EXPECT_EQ(zrplatform::propertyListXml(read.get()), zrplatform::propertyListXml(original)) << last;
    plist_free(original);
  }
}

}  // namespace
