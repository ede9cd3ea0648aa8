// The steps libplist takes to place a dictionary's keys, counted as it takes them, so that a list whose keys would
// cost it time out of proportion to their size is refused before it is read. Up to 250 keys, a dictionary compares a
// key with each key it holds; past that it keeps them in a table of 4096 chains, by a hash of their text (whatever
// their number), and compares a key with those of its chain, the texts themselves only where the lengths are equal.
// Comparing two texts is a step and one more for each character they share at their start. A key given again has
// its value replaced where it stands, by walking the dictionary's list to it, twice. Counting a key placed in the
// table takes this class a step of its own, however long the chain.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zrplatform {

class DictionarySteps {
 public:
  // A key the dictionary does not hold yet: looked up, then added.
  uint64_t placeNew(std::string_view key);
  // The value of the key held at pair `place` replaced.
  uint64_t replace(std::string_view key, size_t place);

 private:
  struct Key {
    uint32_t chain;
    uint32_t length;
  };

  static Key keyOf(std::string_view text);
  // Comparing `key` with the first `count` keys held, before the table is made.
  uint64_t compareWithHeld(std::string_view key, size_t count) const;
  uint64_t scanChain(const Key& key) const;
  void addToTable(const Key& key);
  uint64_t buildTable();

  std::vector<std::string> m_held;  // the keys' texts, in the order they were placed, until the table is made
  std::vector<uint32_t> m_chainSizes;                    // the keys of each chain, once the table is made (or none)
  std::unordered_map<uint64_t, uint32_t> m_sameLengths;  // the keys of a chain and length (chain << 32 | length)
};

}  // namespace zrplatform
