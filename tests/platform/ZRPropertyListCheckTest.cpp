// The check in front of libplist: every shape of list read or refused by what its tree would hold and what the
// player would write of it, each count held to the tree libplist builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BinaryPropertyList.h"
#include "PropertyListShapesForTests.h"
#include "PropertyListTree.h"
#include "TestSupport.h"
#include "ZRPropertyList.h"
#include "ZRPropertyListCheck.h"

namespace {

using zrplatform::PropertyList;
using zrplatform::PropertyListRefusal;
using shapes::Ref;

Ref uidLeaf(zrfuzz::BinaryPropertyList* list) { return list->uid(7); }
Ref integerLeaf(zrfuzz::BinaryPropertyList* list) { return list->integer(1000); }
Ref dateLeaf(zrfuzz::BinaryPropertyList* list) { return list->date(86400.0); }

// The count of a refused list that passed its limit.
uint64_t countPassed(const zrplatform::CheckedPropertyList& checked) {
  switch (checked.refusal) {
    case PropertyListRefusal::kTooManyNodes:
      return checked.shape.nodes;
    case PropertyListRefusal::kTooManyBytes:
      return checked.shape.bytes;
    case PropertyListRefusal::kTooMuchWritten:
      return checked.shape.written;
    case PropertyListRefusal::kTooDeep:
      return checked.shape.depth;
    case PropertyListRefusal::kTooManySteps:
      return checked.shape.steps;
    default:
      return 0;
  }
}

// The limit of that kind for a file of `size` bytes; of steps, the most they may be allowed (for the file's bytes).
uint64_t limitFor(PropertyListRefusal refusal, size_t size) {
  const zrplatform::PropertyListLimits limits;
  switch (refusal) {
    case PropertyListRefusal::kTooManyNodes:
      return limits.nodes.forBytes(size);
    case PropertyListRefusal::kTooManyBytes:
      return limits.bytes.forBytes(size);
    case PropertyListRefusal::kTooMuchWritten:
      return limits.written.forBytes(size);
    case PropertyListRefusal::kTooDeep:
      return limits.depth;
    case PropertyListRefusal::kTooManySteps:
      return limits.steps.forBytes(size);
    default:
      return 0;
  }
}

// Every shape is read or refused by what its tree would hold, counted on the bytes: a reference is a copy, so
// nodes, the bytes they copy and the XML written of them are bounded, each in proportion to the file, and so are
// the depth of nesting and the steps libplist takes to place keys. Where a list is refused, it passed the limit for
// its size; where it is read, the counts are the tree's.
TEST(PropertyListCheck, ShapesAreReadOrRefusedByWhatTheirTreeWouldHold) {
  const zrplatform::PropertyListLimits limits;
  const auto ownChainKeys = shapes::ownChainKeys(4096);
  // The steps of a dictionary's keys are counted exactly where they are few (given), and are at most the figure
  // given for the other dictionaries of many keys (`stepsAtMost`).
  struct Case {
    const char* name;
    std::string list;
    PropertyListRefusal refusal;
    uint64_t steps = 0;
    bool stepsAtMost = false;
  } cases[] = {
      // A gigabyte of copies from a few kilobytes: refused once the copies pass 16 a byte of the file.
      {"1 KiB under 1000 x 1000 references", shapes::sharedDatum(1024, 1000, 1000), PropertyListRefusal::kTooManyBytes},
      {"the same under sets", shapes::sharedDatum(1024, 1000, 1000, true), PropertyListRefusal::kTooManyBytes},
      {"100 bytes under 1000 references", shapes::sharedDatum(100, 1, 1000), PropertyListRefusal::kNone},
      // Each key is a node of the tree, and its text a copy: its bytes are counted as they are read.
      {"100 keys naming one text of 1 MiB", shapes::keysNamingOneText(100, 1 << 20), PropertyListRefusal::kTooManyBytes},
      // libplist refuses a cycle too.
      {"an array holding itself",
       std::string("bplist00\xa1\x00\x08", 11) + std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') + '\x01' +
           std::string(15, '\0') + '\x0a',
       PropertyListRefusal::kMalformed},
      // The other names of the dictionary are never read: nothing refers to them. (Past the first 250, a key of a
      // chain of its own is placed at no cost.)
      {"a dictionary of 4,096 keys that 20,000 more names share", shapes::namedDictionary(ownChainKeys, 20000, false),
       PropertyListRefusal::kNone, 100000, true},
      // Each name is a copy, and so are its keys' steps (0 + 1 + 2 for three keys of one letter).
      {"two names of a dictionary of three keys", shapes::namedDictionary({"a", "b", "c"}, 2, true),
       PropertyListRefusal::kNone, 2 * 3},
      // Each name read is the dictionary's references again.
      {"an array of those 20,000 names", shapes::namedDictionary(ownChainKeys, 20000, true),
       PropertyListRefusal::kTooManyNodes},
      {"dictionaries giving a key twice, 100 nested", shapes::nestedRepeatedKeys(100), PropertyListRefusal::kNone},
      {"dictionaries giving a key twice, 5,000 nested", shapes::nestedRepeatedKeys(5000), PropertyListRefusal::kTooDeep},
      // Each dictionary: the key placed at once, then compared with itself ("k" and its end: 2 steps) and its
      // value replaced by walking the dictionary's list to it and back in (2 steps).
      {"the same in XML, 100 nested", shapes::xmlNestedRepeatedKeys(100), PropertyListRefusal::kNone, 4 * 100},
      {"the same in XML, 5,000 nested", shapes::xmlNestedRepeatedKeys(5000), PropertyListRefusal::kTooDeep},
      {"arrays nested to the limit", shapes::nestedArrays(limits.depth), PropertyListRefusal::kNone},
      {"arrays nested 100,000 deep", shapes::nestedArrays(100000), PropertyListRefusal::kTooDeep},
      {"XML arrays nested to the limit", shapes::xmlNestedArrays(limits.depth), PropertyListRefusal::kNone},
      {"XML arrays nested 100,000 deep", shapes::xmlNestedArrays(100000), PropertyListRefusal::kTooDeep},
      // Written, a UID is a dictionary: one level deeper than its place.
      {"a UID at the deepest level", shapes::nestedArrays(limits.depth, uidLeaf), PropertyListRefusal::kTooDeep},
      {"a UID a level above it", shapes::nestedArrays(limits.depth - 1, uidLeaf), PropertyListRefusal::kNone},
      // A million nodes from a few kilobytes, a hundred tabs before each line written: refused long before.
      {"an integer under a million references, 128 deep", shapes::sharedUnderArrays(125, 1024, 1020, integerLeaf),
       PropertyListRefusal::kTooMuchWritten},
      {"a UID under a million references, 128 deep", shapes::sharedUnderArrays(125, 1024, 1020, uidLeaf),
       PropertyListRefusal::kTooDeep},
      {"a date under a million references", shapes::sharedUnderArrays(0, 1024, 1020, dateLeaf),
       PropertyListRefusal::kTooMuchWritten},
      // Past 250 keys, each key of 4,096 is compared with all those before it (the whole text of 24 letters, as
      // their lengths are equal: 25 steps a key, up to 204,800 for the last).
      {"4,096 XML keys that share libplist's hash", shapes::dictionaryOf(shapes::hashSharingKeys(4096, 12), true),
       PropertyListRefusal::kTooManySteps},
      // A binary list is read without those steps, but takes them once written as XML, as a changed file is.
      {"the same as a binary list's top dictionary", shapes::dictionaryOf(shapes::hashSharingKeys(4096, 12), false),
       PropertyListRefusal::kTooManySteps},
      {"the same inside a binary list", shapes::dictionaryOf(shapes::hashSharingKeys(4096, 12), false, true),
       PropertyListRefusal::kTooManySteps},
      // Past the first 250, a key of a chain of its own is placed at no cost.
      {"4,096 XML keys, each of a chain of its own", shapes::dictionaryOf(ownChainKeys, true),
       PropertyListRefusal::kNone, 100000, true},
      {"the same as a binary list's top dictionary", shapes::dictionaryOf(ownChainKeys, false),
       PropertyListRefusal::kNone, 100000, true},
      // Each value given again is found by walking the dictionary's list to the key's place, twice: 3,998 steps
      // for the 1,000th key.
      {"an XML key given again 1,000 times at the far end", shapes::xmlKeyGivenAgain(1000, 999, 1000),
       PropertyListRefusal::kNone, 1000 * 3998 + 100000, true},
      {"an XML key given again 10,000 times at the far end", shapes::xmlKeyGivenAgain(10000, 9999, 10000),
       PropertyListRefusal::kTooManySteps},
      {"an XML key given again 10,000 times at its first place", shapes::xmlKeyGivenAgain(10000, 0, 10000),
       PropertyListRefusal::kNone, 500000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = zrplatform::checkPropertyList(c.list, limits);
    EXPECT_EQ(checked.refusal, c.refusal);
    std::string refusal;
    auto tree = zrplatform::parsePropertyListTree(c.list, &refusal);
    EXPECT_EQ(tree != nullptr, c.refusal == PropertyListRefusal::kNone) << refusal;
    EXPECT_EQ(refusal.empty(), c.refusal == PropertyListRefusal::kNone);
    if (c.refusal == PropertyListRefusal::kNone) {
      if (c.stepsAtMost) {
        EXPECT_LE(checked.shape.steps, c.steps);
      } else {
        EXPECT_EQ(checked.shape.steps, c.steps);
      }
      shapes::expectCountsOfTheTree(c.list, checked);
    } else if (c.refusal != PropertyListRefusal::kMalformed) {
      EXPECT_GT(countPassed(checked), checked.limit);
      EXPECT_LE(checked.limit, limitFor(c.refusal, c.list.size()));
      if (c.refusal != PropertyListRefusal::kTooManySteps) {
        EXPECT_EQ(checked.limit, limitFor(c.refusal, c.list.size()));
      }
    }
  }
}

// A binary dictionary that repeats a key is read from a copy of the list, whose offset table is as narrow as its
// offsets allow: a list of 300,000 other names (offset-table entries of a byte each) copies to about its size.
TEST(PropertyListCheck, AListWrittenAgainIsAboutTheSizeOfTheFile) {
  zrfuzz::BinaryPropertyList list;
  const Ref k = list.ascii("k");
  const Ref dictionary = list.dictionary({{k, list.boolean(false)}, {k, list.boolean(true)}});
  for (int i = 0; i < 300000; ++i) list.alias(k);
  const std::string bytes = list.bytes(dictionary);
  const auto checked = zrplatform::checkPropertyList(bytes);
  ASSERT_EQ(checked.refusal, PropertyListRefusal::kNone);
  EXPECT_GT(checked.rewritten.size(), 300000u);
  EXPECT_LE(checked.rewritten.size(), bytes.size() + 16);
  EXPECT_EQ(PropertyList::parse(bytes).boolean("k"), true);
  shapes::expectCountsOfTheTree(bytes, checked);
}

// Keys cost libplist steps; a list is allowed them for the bytes of its keys as written, never for bytes it is
// padded with: 2,048 keys that share the reader's hash are refused alike beside 8 MB of data, as XML and as binary.
TEST(PropertyListCheck, KeysAreAllowedStepsForTheirOwnBytesNotForPadding) {
  const zrplatform::PropertyListLimits limits;
  const auto keys = shapes::hashSharingKeys(2048, 11);
  const std::string data(8 << 20, 'x');
  std::string base64;
  for (size_t i = 0; i < data.size(); i += 3) base64 += "eHh4";
  zrfuzz::BinaryPropertyList binary;
  const Ref yes = binary.boolean(true);
  std::vector<std::pair<Ref, Ref>> members;
  for (const auto& key : keys) members.emplace_back(binary.ascii(key), yes);
  const std::string plainBinary = binary.bytes(binary.dictionary(members));
  members.emplace_back(binary.ascii("pad"), binary.data(data));
  const std::string paddedBinary = binary.bytes(binary.dictionary(members));
  const std::string plainXml = shapes::dictionaryOf(keys, true);
  const std::string paddedXml = shapes::dictionaryOf(keys, true, false, "<key>pad</key><data>" + base64 + "</data>");
  for (const std::string* list : {&plainXml, &paddedXml, &plainBinary, &paddedBinary}) {
    const auto checked = zrplatform::checkPropertyList(*list);
    ASSERT_EQ(checked.refusal, PropertyListRefusal::kTooManySteps);
    EXPECT_GT(checked.shape.steps, checked.limit);
    EXPECT_LT(checked.limit, limits.steps.base + 2 * limits.steps.perByte * 2048 * (22 + 20));
    // A padded list's keys are far fewer bytes than its file: they set its allowance.
    if (list == &paddedXml || list == &paddedBinary) {
      EXPECT_EQ(checked.limit, limits.steps.forBytes(checked.shape.keys));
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
// empty, or with a zero byte in its name) is not missed; the keys counted are those of the tree it builds.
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
    const auto checked = zrplatform::checkPropertyList(c.xml);
    EXPECT_EQ(checked.shape.depth, c.depth);
    auto tree = zrplatform::parsePropertyListTree(c.xml);
    ASSERT_TRUE(tree);
    EXPECT_EQ(zrfuzz::treeShape(tree.get()).depth, c.depth);
    EXPECT_EQ(checked.shape.keys, zrfuzz::treeShape(tree.get()).keys);
  }
  // The reader builds a value before a key given again replaces it: that one is counted too. Its keys go with it.
  const std::string replaced =
      "<plist><dict><key>k</key><array><dict><key>inner</key><true/></dict></array><key>k</key><true/></dict></plist>";
  const auto checked = zrplatform::checkPropertyList(replaced);
  const auto tree = zrfuzz::treeShape(zrplatform::parsePropertyListTree(replaced).get());
  EXPECT_EQ(checked.shape.depth, 3u);
  EXPECT_EQ(tree.depth, 1u);
  EXPECT_EQ(checked.shape.keys, tree.keys);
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
    EXPECT_FALSE(shapes::directRead(bytes));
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
  EXPECT_EQ(list.xml(), shapes::writtenDirectly(xml));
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
    const std::string original = shapes::writtenDirectly(zero);
    ASSERT_FALSE(original.empty()) << last;
    auto read = zrplatform::parsePropertyListTree(zero);
    ASSERT_TRUE(read) << last;
    EXPECT_EQ(zrplatform::propertyListXml(read.get()), original) << last;
  }
}


}  // namespace
