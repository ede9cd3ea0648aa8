/*
 * Counts, key by key, the steps of a dictionary's placements in the cost model the header
 * describes. Keys are kept as texts until the 251st is placed; then buildTable replays them into
 * per-chain counts and drops the texts. An empty m_chainSizes marks the first stage.
 */
#include "ZRDictionarySteps.h"

#include <algorithm>

namespace zrplatform {

namespace {

constexpr size_t kKeysBeforeTable = 250;
constexpr uint32_t kChains = 4096;

uint64_t chainAndLength(uint32_t chain, uint32_t length) { return uint64_t{chain} << 32 | length; }

}  // namespace

// libplist's hash of a key: djb2 over its bytes, taken as signed chars.
DictionarySteps::Key DictionarySteps::keyOf(std::string_view text) {
  uint32_t hash = 5381;
  for (char c : text)
    hash = (hash << 5) + hash + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  // Hashing "a" gives 5381 * 33 + 97 = 177670, in chain 177670 & 4095 = 1542; bytes from 0x80 up
  // are added as negative numbers.
  return {hash & (kChains - 1), static_cast<uint32_t>(text.size())};
}

uint64_t DictionarySteps::placeNew(std::string_view text) {
  const Key key = keyOf(text);
  if (m_chainSizes.empty()) {
    // The new key is compared with every key held before it joins them.
    const uint64_t steps = compareWithHeld(text, m_held.size());
    m_held.emplace_back(text);
    return m_held.size() > kKeysBeforeTable ? steps + buildTable() : steps;
  }
  // Once the table exists, the chain's scan is counted twice for each key placed.
  const uint64_t steps = 2 * scanChain(key);
  addToTable(key);
  return steps;
}

uint64_t DictionarySteps::replace(std::string_view text, size_t place) {
  // The walk to pair `place`, twice; the lookup that finds the key compares it with the keys up to
  // and including that pair.
  const uint64_t walks = 4 * static_cast<uint64_t>(place) + 2;
  return walks + (m_chainSizes.empty() ? compareWithHeld(text, place + 1) : 2 * scanChain(keyOf(text)));
}

uint64_t DictionarySteps::compareWithHeld(std::string_view key, size_t count) const {
  uint64_t steps = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string& held = m_held[i];
    const size_t common = std::min(key.size(), held.size());
    const size_t shared = static_cast<size_t>(std::mismatch(key.begin(), key.begin() + common, held.begin()).first -
                                              key.begin());
    // "abc" against "abd" shares 2 characters, so 3 steps; against "x", 1 step.
    steps += 1 + shared;
  }
  return steps;
}

// Each key of the chain is a step, and as many more as the text is long when it is as long as `key`.
uint64_t DictionarySteps::scanChain(const Key& key) const {
  const auto same = m_sameLengths.find(chainAndLength(key.chain, key.length));
  const uint64_t sameLength = same == m_sameLengths.end() ? 0 : same->second;
  return m_chainSizes[key.chain] + sameLength * key.length;
}

void DictionarySteps::addToTable(const Key& key) {
  ++m_chainSizes[key.chain];
  ++m_sameLengths[chainAndLength(key.chain, key.length)];
}

uint64_t DictionarySteps::buildTable() {
  m_chainSizes.assign(kChains, 0);
  uint64_t steps = 0;
  for (const std::string& text : m_held) {
    const Key key = keyOf(text);
    steps += scanChain(key);
    addToTable(key);
  }
  m_held.clear();
  // Releases the texts' memory; m_chainSizes, now filled, sends every later key to the table.
  m_held.shrink_to_fit();
  return steps;
}

}  // namespace zrplatform
