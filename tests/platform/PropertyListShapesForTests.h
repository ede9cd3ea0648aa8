// Property lists made at any size for the tests of the check in front of libplist (the shapes that cost a reader
// its time, memory or stack; each has a dictionary at its top, as every list the player reads), and what an
// accepted list's counts must be. Header only.
#pragma once

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BinaryPropertyList.h"
#include "PropertyListShapes.h"
#include "PropertyListTree.h"
#include "ZRPropertyList.h"
#include "ZRPropertyListCheck.h"

namespace shapes {

using Ref = zrfuzz::BinaryPropertyList::Ref;

// libplist's own reading of the bytes, without the check.
inline zrplatform::PropertyListTree directRead(const std::string& bytes) {
  plist_t root = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  return zrplatform::PropertyListTree(root);
}

// The XML libplist writes of the bytes it reads, without the check.
inline std::string writtenDirectly(const std::string& bytes) {
  auto tree = directRead(bytes);
  return tree ? zrplatform::propertyListXml(tree.get()) : std::string();
}

// A datum of `bytes` bytes under `outer` references to an array (or set) of `inner` references to it.
inline std::string sharedDatum(size_t bytes, size_t outer, size_t inner, bool sets = false) {
  zrfuzz::BinaryPropertyList list;
  const Ref datum = list.data(std::string(bytes, 'x'));
  const Ref level = sets ? list.set(std::vector<Ref>(inner, datum)) : list.array(std::vector<Ref>(inner, datum));
  return list.bytes(list.dictionary({{list.ascii("k"), list.array(std::vector<Ref>(outer, level))}}));
}

// `leaf` under an array of `inner` references to it, under an array of `outer` references to that, under `levels`
// arrays: a million nodes from a few kilobytes, `levels` + 3 deep.
inline std::string sharedUnderArrays(size_t levels, size_t outer, size_t inner, Ref (*leaf)(zrfuzz::BinaryPropertyList*)) {
  zrfuzz::BinaryPropertyList list;
  const Ref shared = list.array(std::vector<Ref>(inner, leaf(&list)));
  Ref level = list.array(std::vector<Ref>(outer, shared));
  for (size_t i = 0; i < levels; ++i) level = list.array({level});
  return list.bytes(list.dictionary({{list.ascii("k"), level}}));
}

// A dictionary of `keys` keys that all name one text of `bytes` bytes.
inline std::string keysNamingOneText(size_t keys, size_t bytes) {
  zrfuzz::BinaryPropertyList list;
  const Ref key = list.ascii(std::string(bytes, 'k'));
  return list.bytes(list.dictionary(std::vector<std::pair<Ref, Ref>>(keys, {key, list.boolean(true)})));
}

// The first `count` keys of zrfuzz::hashSharingKey: all share one chain of libplist's table.
inline std::vector<std::string> hashSharingKeys(size_t count, int bits, const char* one = "Ab",
                                                const char* other = "BA") {
  std::vector<std::string> keys;
  for (size_t i = 0; i < count; ++i) keys.push_back(zrfuzz::hashSharingKey(i, bits, one, other));
  return keys;
}

// `count` keys (up to 4,096), each with a chain of libplist's table (its hash kept to 12 bits) to itself.
inline std::vector<std::string> ownChainKeys(size_t count) {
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
inline std::string namedDictionary(const std::vector<std::string>& keys, size_t names, bool allNamed) {
  zrfuzz::BinaryPropertyList list;
  const Ref value = list.boolean(true);
  std::vector<std::pair<Ref, Ref>> members;
  for (const auto& key : keys) members.emplace_back(list.ascii(key), value);
  const Ref dictionary = list.dictionary(members);
  std::vector<Ref> aliases;
  for (size_t i = 0; i < names; ++i) aliases.push_back(list.alias(dictionary));
  return list.bytes(list.array(allNamed ? aliases : std::vector<Ref>{dictionary}));
}

// `depth` levels: a dictionary holding arrays, each holding the next, the innermost holding `leaf` (or nothing).
inline std::string nestedArrays(size_t depth, Ref (*leaf)(zrfuzz::BinaryPropertyList*) = nullptr) {
  zrfuzz::BinaryPropertyList list;
  Ref level = leaf ? list.array({leaf(&list)}) : list.array({});
  for (size_t i = 2; i < depth; ++i) level = list.array({level});
  return list.bytes(list.dictionary({{list.ascii("k"), level}}));
}

inline std::string xmlNestedArrays(size_t depth) {
  std::string xml = "<plist version=\"1.0\"><dict><key>k</key>";
  for (size_t i = 1; i < depth; ++i) xml += "<array>";
  for (size_t i = 1; i < depth; ++i) xml += "</array>";
  return xml + "</dict></plist>";
}

// `depth` dictionaries, each giving "k" twice: false, then the next (the innermost: false, then true).
inline std::string nestedRepeatedKeys(size_t depth) {
  zrfuzz::BinaryPropertyList list;
  const Ref k = list.ascii("k"), no = list.boolean(false);
  Ref level = list.dictionary({{k, no}, {k, list.boolean(true)}});
  for (size_t i = 1; i < depth; ++i) level = list.dictionary({{k, no}, {k, level}});
  return list.bytes(level);
}

inline std::string xmlNestedRepeatedKeys(size_t depth) {
  std::string xml = "<plist version=\"1.0\">";
  for (size_t i = 1; i < depth; ++i) xml += "<dict><key>k</key><false/><key>k</key>";
  xml += "<dict><key>k</key><false/><key>k</key><true/></dict>";
  for (size_t i = 1; i < depth; ++i) xml += "</dict>";
  return xml + "</plist>";
}

// At the top, or (binary, `nested`) in a top array; each key gives true, and the XML form ends with `padding`.
inline std::string dictionaryOf(const std::vector<std::string>& keys, bool xml, bool nested = false,
                                const std::string& padding = "") {
  if (xml) {
    std::string list = "<plist version=\"1.0\"><dict>";
    for (const auto& key : keys) list += "<key>" + key + "</key><true/>";
    return list + padding + "</dict></plist>";
  }
  zrfuzz::BinaryPropertyList list;
  const Ref value = list.boolean(true);
  std::vector<std::pair<Ref, Ref>> members;
  for (const auto& key : keys) members.emplace_back(list.ascii(key), value);
  const Ref dictionary = list.dictionary(members);
  return list.bytes(nested ? list.array({dictionary}) : dictionary);
}

// An XML dictionary of `keys` keys, then the key at `place` given `again` more times.
inline std::string xmlKeyGivenAgain(size_t keys, size_t place, size_t again) {
  std::string list = "<plist version=\"1.0\"><dict>";
  for (size_t i = 0; i < keys; ++i) list += "<key>k" + std::to_string(i) + "</key><true/>";
  for (size_t i = 0; i < again; ++i) list += "<key>k" + std::to_string(place) + "</key><false/>";
  return list + "</dict></plist>";
}

// An accepted list's counts are those of the tree libplist reads of it (`tree`) and of the XML written of it: a
// binary list's nodes and written bytes exactly, the depth as written (read again), its keys' share as the tree's
// (the XML's holds each UID's key besides) and at most what is written.
inline void expectCountsOfTheTree(const std::string& list, const zrplatform::CheckedPropertyList& checked,
                                  void* tree) {
  ASSERT_TRUE(tree);
  const std::string written = zrplatform::propertyListXml(tree);
  zrplatform::CheckedPropertyList writtenChecked;
  auto again = zrplatform::parsePropertyListTree(written, nullptr, &writtenChecked);
  ASSERT_TRUE(again) << "the XML written is accepted";
  const zrfuzz::TreeShape asRead = zrfuzz::treeShape(tree), asWritten = zrfuzz::treeShape(again.get());
  if (list.compare(0, 8, "bplist00") == 0) {
    EXPECT_EQ(checked.shape.nodes, asRead.nodes);
    EXPECT_EQ(checked.shape.written, written.size());
    EXPECT_EQ(checked.shape.depth, asWritten.depth);
  } else {
    EXPECT_GE(checked.shape.depth, asWritten.depth);
  }
  EXPECT_EQ(checked.shape.keys, asRead.keys);
  EXPECT_EQ(writtenChecked.shape.keys, asWritten.keys);
  EXPECT_LE(writtenChecked.shape.keys, written.size());
}

inline void expectCountsOfTheTree(const std::string& list, const zrplatform::CheckedPropertyList& checked) {
  auto tree = zrplatform::parsePropertyListTree(list);
  expectCountsOfTheTree(list, checked, tree.get());
}

}  // namespace shapes
