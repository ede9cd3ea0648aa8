// Lists read, written back as the player writes them, and read again: every list the check accepts is accepted
// again once written and reads the same; the lists real writers make read as libplist reads them; the XML written
// is what the check counted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "BinaryPropertyList.h"
#include "PropertyListShapesForTests.h"
#include "ZRPropertyList.h"
#include "ZRPropertyListCheck.h"

namespace {

using zrplatform::PropertyList;
using zrplatform::PropertyListRefusal;
using shapes::Ref;

// A binary list as common writers make one: each text, number and boolean written once, and shared by every place
// that holds an equal one.
class SharingWriter {
 public:
  Ref text(const std::string& value) { return shared(&m_texts, value, [&] { return m_list.ascii(value); }); }
  Ref number(int64_t value) {
    return shared(&m_numbers, value, [&] { return m_list.integer(static_cast<uint64_t>(value)); });
  }
  Ref boolean(bool value) { return shared(&m_booleans, value, [&] { return m_list.boolean(value); }); }
  Ref data(const std::string& bytes) { return m_list.data(bytes); }
  Ref array(const std::vector<Ref>& items) { return m_list.array(items); }
  Ref dictionary(const std::vector<std::pair<std::string, Ref>>& members) {
    std::vector<std::pair<Ref, Ref>> pairs;
    for (const auto& [key, value] : members) pairs.emplace_back(text(key), value);
    return m_list.dictionary(pairs);
  }
  std::string bytes(Ref root) const { return m_list.bytes(root); }

 private:
  template <class Value, class Make>
  static Ref shared(std::map<Value, Ref>* made, const Value& value, Make make) {
    auto found = made->find(value);
    return found != made->end() ? found->second : made->emplace(value, make()).first->second;
  }

  zrfuzz::BinaryPropertyList m_list;
  std::map<std::string, Ref> m_texts;
  std::map<int64_t, Ref> m_numbers;
  std::map<bool, Ref> m_booleans;
};

// A bundle's Info.plist: the usual keys, then `settings` more of every kind.
std::string infoPlist(size_t settings) {
  SharingWriter list;
  std::vector<std::pair<std::string, Ref>> members = {
      {"CFBundleIdentifier", list.text("com.example.game")},
      {"CFBundleVersion", list.text("1.0")},
      {"UISupportedInterfaceOrientations",
       list.array({list.text("UIInterfaceOrientationPortrait"), list.text("UIInterfaceOrientationLandscapeLeft")})},
  };
  for (size_t i = 0; i < settings; ++i) {
    const std::string key = "ZRSetting" + std::to_string(i);
    switch (i % 5) {
      case 0: members.emplace_back(key, list.text("value " + std::to_string(i % 50))); break;
      case 1: members.emplace_back(key, list.number(static_cast<int64_t>(i % 100))); break;
      case 2: members.emplace_back(key, list.boolean(i % 3 == 0)); break;
      case 3: members.emplace_back(key, list.array({list.text("a"), list.text("b & <c>"), list.number(-1)})); break;
      default:
        members.emplace_back(key, list.dictionary({{"name", list.text("n" + std::to_string(i % 7))},
                                                   {"level", list.number(static_cast<int64_t>(i % 9))}}));
    }
  }
  return list.bytes(list.dictionary(members));
}

// User defaults of `keys` keys: the stars and completion of each level.
std::string userDefaults(size_t keys) {
  SharingWriter list;
  std::vector<std::pair<std::string, Ref>> members;
  for (size_t i = 0; i < keys; ++i)
    members.emplace_back("level." + std::to_string(i / 2) + (i % 2 ? ".done" : ".stars"),
                         i % 2 ? list.boolean(true) : list.number(static_cast<int64_t>(i % 4)));
  return list.bytes(list.dictionary(members));
}

// A game's records, every field's value shared with the other records that hold it.
std::string records(size_t count) {
  SharingWriter list;
  std::vector<Ref> all;
  for (size_t i = 0; i < count; ++i)
    all.push_back(list.dictionary({{"name", list.text("enemy_" + std::to_string(i % 7))},
                                   {"kind", list.text("soldier")},
                                   {"hp", list.number(100)},
                                   {"alive", list.boolean(true)},
                                   {"position", list.array({list.number(static_cast<int64_t>(i % 10)),
                                                            list.number(static_cast<int64_t>(i % 13))})}}));
  return list.bytes(list.dictionary({{"records", list.array(all)}}));
}

// Megabytes of data under one key, and data of every length around a line's at every depth up to past the
// writer's last indent of data.
std::string dataLists() {
  SharingWriter list;
  std::string bytes(2 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  std::vector<Ref> byDepth;
  for (size_t length : {0, 1, 2, 3, 8, 9, 10, 56, 57, 58, 100}) byDepth.push_back(list.data(bytes.substr(0, length)));
  Ref nested = list.array(byDepth);
  for (int depth = 0; depth < 10; ++depth) nested = list.array({nested, list.array(byDepth)});
  return list.bytes(list.dictionary({{"blob", list.data(bytes)}, {"nested", nested}}));
}

std::string nested(size_t depth) {
  SharingWriter list;
  Ref level = list.dictionary({{"leaf", list.text("end")}});
  for (size_t i = 2; i < depth; ++i) level = i % 2 ? list.array({level, list.number(1)}) : list.dictionary({{"d", level}});
  return list.bytes(list.dictionary({{"k", level}}));
}

// Every kind of leaf at its edges, each as the writer prints it.
std::string everyKind() {
  zrfuzz::BinaryPropertyList list;
  std::vector<std::pair<Ref, Ref>> members;
  auto add = [&](const std::string& key, Ref value) { members.emplace_back(list.ascii(key), value); };
  add("i1", list.integer(255, 1));
  add("i2", list.integer(65535, 2));
  add("i4", list.integer(4294967295u, 4));
  add("i8 negative", list.integer(static_cast<uint64_t>(-5), 8));
  add("i8 smallest", list.integer(uint64_t{1} << 63, 8));
  add("i16 large", list.integer(UINT64_MAX, 16));
  add("i16 small", list.integer(7, 16));
  add("zero", list.real(0.0));
  add("negative zero", list.real(-0.0));
  add("tenth", list.real(0.1));
  add("large", list.real(-1.5e300));
  add("tiny", list.real(5e-324));
  add("nan", list.real(std::nan("")));
  add("infinity", list.real(-INFINITY));
  add("float", list.real32(0.1f));
  add("date", list.date(86400.5));
  add("date 999", list.date(-31595788800.0));
  add("date before 2001", list.date(-1.5));
  add("uid", list.uid(0));
  add("big uid", list.uid(4294967295u));
  add("text", list.ascii("a < b > c & d"));
  add("text cut at a zero", list.ascii(std::string("kept\0gone <>", 12)));
  add("utf-16", list.utf16(u"\u00e9\u4e2d\U0001f600 <&>"));
  add("empty text", list.ascii(""));
  add("empty array", list.array({}));
  add("empty dictionary", list.dictionary({}));
  add("set", list.set({list.boolean(false), list.boolean(true)}));
  add("key with <&>", list.boolean(true));
  return list.bytes(list.dictionary(members));
}

// The lists of the table, binary and as libplist writes them in XML.
std::vector<std::pair<std::string, std::string>> listsOfEveryShape() {
  std::vector<std::pair<std::string, std::string>> binaries = {
      {"an Info.plist of 3,000 keys", infoPlist(3000)},
      {"user defaults of 50,000 keys", userDefaults(50000)},
      {"4,000 records sharing their values", records(4000)},
      {"2 MB of data under one key, and data at every depth", dataLists()},
      {"nesting 100 deep", nested(100)},
      {"a leaf of every kind", everyKind()},
      {"a UID a level above the deepest", shapes::nestedArrays(127, [](zrfuzz::BinaryPropertyList* list) {
         return list->uid(3);
       })},
      {"one date under 3,600 references", shapes::sharedUnderArrays(0, 60, 60, [](zrfuzz::BinaryPropertyList* list) {
         return list->date(1e9);
       })},
      {"dictionaries giving a key twice, 100 nested", shapes::nestedRepeatedKeys(100)},
  };
  std::vector<std::pair<std::string, std::string>> all;
  for (const auto& [name, bytes] : binaries) {
    all.emplace_back(name + " (binary)", bytes);
    all.emplace_back(name + " (XML)", shapes::writtenDirectly(bytes));
  }
  return all;
}

// Every list reads as libplist reads it (unless the check wrote it again), its counts are the tree's, and written
// as the player writes it (without the values XML cannot hold) it is accepted again and reads back the same.
TEST(PropertyListWriteBack, ListsOfEveryShapeReadAsLibplistReadsThemAndAgainOnceWritten) {
  const zrplatform::PropertyListLimits limits;
  for (const auto& [name, list] : listsOfEveryShape()) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(list.empty());
    zrplatform::CheckedPropertyList checked;
    std::string refusal;
    auto tree = zrplatform::parsePropertyListTree(list, &refusal, &checked);
    ASSERT_TRUE(tree) << refusal;
    shapes::expectCountsOfTheTree(list, checked, tree.get());
    const std::string written = zrplatform::propertyListXml(tree.get());
    EXPECT_LE(written.size(), limits.written.forBytes(list.size()));
    if (checked.rewritten.empty()) EXPECT_EQ(shapes::writtenDirectly(list), written);

    PropertyList read = PropertyList::parse(list);
    ASSERT_TRUE(read.valid());
    read.removeUnwritable();
    const std::string xml = read.xml();
    const auto again = zrplatform::checkPropertyList(xml);
    EXPECT_EQ(again.refusal, PropertyListRefusal::kNone) << zrplatform::describeRefusal(again);
    EXPECT_LE(again.shape.depth, checked.shape.depth);
    EXPECT_LE(again.shape.steps, checked.shape.steps);
    EXPECT_EQ(PropertyList::parse(xml).xml(), xml);
  }
}

// An XML list holds no references: what is written of it grows with it alone, even where every node is as small as
// a node can be written and as deep as the limit allows, for a line of 127 tabs or two.
TEST(PropertyListWriteBack, AnXMLListWritesBackLessThanFortyTimesItsSize) {
  const zrplatform::PropertyListLimits limits;
  std::string open, close;
  for (uint64_t level = 1; level < limits.depth; ++level) open += "<array>", close += "</array>";
  for (const char* densest : {"<data/>", "<date/>", "<real/>", "<true/>", "<string/>"}) {
    SCOPED_TRACE(densest);
    std::string members;
    for (int i = 0; i < 2000; ++i) members += densest;
    const std::string xml = "<plist><dict><key>k</key>" + open + members + close + "</dict></plist>";
    auto tree = zrplatform::parsePropertyListTree(xml);
    ASSERT_TRUE(tree);
    const uint64_t written = zrplatform::propertyListXml(tree.get()).size();
    EXPECT_GT(written, 15 * xml.size());
    EXPECT_LT(written, 40 * xml.size());
  }
}

}  // namespace
