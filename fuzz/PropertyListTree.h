// The shape of a tree as libplist built it, for the harnesses and the tests to hold the property-list check to:
// its nodes (each dictionary key one), the depth of its arrays and dictionaries and its keys' share, walked without
// recursion.
// Header only.
#pragma once

#include <plist/plist.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ZRPropertyList.h"

namespace zrfuzz {

struct TreeShape {
  uint64_t nodes = 0;
  uint64_t depth = 0;
  uint64_t keys = 0;  // each dictionary key's text, and 20 bytes more (as zrplatform::PropertyListShape::keys)
};

inline TreeShape treeShape(void* root) {
  TreeShape shape;
  std::vector<std::pair<plist_t, uint64_t>> waiting{{static_cast<plist_t>(root), 0}};
  while (!waiting.empty()) {
    const plist_t node = waiting.back().first;
    const uint64_t above = waiting.back().second;
    waiting.pop_back();
    ++shape.nodes;
    const plist_type type = plist_get_node_type(node);
    if (type != PLIST_ARRAY && type != PLIST_DICT) continue;
    shape.depth = std::max(shape.depth, above + 1);
    zrplatform::forEachArrayItem(node, [&](void* item) {
      waiting.emplace_back(static_cast<plist_t>(item), above + 1);
      return true;
    });
    zrplatform::forEachDictionaryMember(node, [&](const std::string& key, void* value) {
      ++shape.nodes;  // the key
      shape.keys += key.size() + 20;
      waiting.emplace_back(static_cast<plist_t>(value), above + 1);
      return true;
    });
  }
  return shape;
}

}  // namespace zrfuzz
