#include "ZRDictionarySteps.h"

namespace zrplatform {

namespace {

constexpr size_t kKeysBeforeTable = 250;
constexpr uint32_t kChains = 4096;

}  // namespace

// libplist's hash of a key: djb2 over its bytes, taken as signed chars.
DictionarySteps::Key DictionarySteps::keyOf(std::string_view text) {
  uint32_t hash = 5381;
  for (char c : text)
    hash = (hash << 5) + hash + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
  return {hash & (kChains - 1), static_cast<uint32_t>(text.size())};
}

uint64_t DictionarySteps::placeNew(std::string_view text) {
  const Key key = keyOf(text);
  if (m_chains.empty()) {
    const uint64_t steps = compareWithHeld(text, m_held.size());
    m_keys.push_back(key);
    m_held.emplace_back(text);
    return m_keys.size() > kKeysBeforeTable ? steps + buildTable() : steps;
  }
  const uint64_t steps = 2 * scanChain(key);
  m_keys.push_back(key);
  m_chains[key.chain].push_back(key.length);
  return steps;
}

uint64_t DictionarySteps::replace(std::string_view text, size_t place) {
  const uint64_t walks = 4 * static_cast<uint64_t>(place) + 2;
  return walks + (m_chains.empty() ? compareWithHeld(text, place + 1) : 2 * scanChain(keyOf(text)));
}

uint64_t DictionarySteps::compareWithHeld(std::string_view key, size_t count) const {
  uint64_t steps = 0;
  for (size_t i = 0; i < count; ++i) {
    const std::string& held = m_held[i];
    size_t shared = 0;
    while (shared < key.size() && shared < held.size() && key[shared] == held[shared]) ++shared;
    steps += 1 + shared;
  }
  return steps;
}

// Each key of the chain is a step, and as many more as the text is long when it is as long as `key`.
uint64_t DictionarySteps::scanChain(const Key& key) const {
  uint64_t steps = 0;
  for (uint32_t length : m_chains[key.chain]) steps += 1 + (length == key.length ? length : 0);
  return steps;
}

uint64_t DictionarySteps::buildTable() {
  m_chains.assign(kChains, {});
  m_held.clear();
  m_held.shrink_to_fit();
  uint64_t steps = 0;
  for (const Key& key : m_keys) {
    steps += scanChain(key);
    m_chains[key.chain].push_back(key.length);
  }
  return steps;
}

}  // namespace zrplatform
