/*
 * Keeps addresses in a power-of-two table. Insert probes forward from the home entry to the first
 * null, and erase closes the gap it leaves, so every lookup can stop at the first null.
 */
#include "SGAddressSet.h"

#include <cstdint>
#include <utility>

size_t SGAddressSet::home(const void* address) const {
  // Example: at 64 entries the shift is 58, so the product's top 6 bits pick an entry in 0..63.
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(address) * 0x9E3779B97F4A7C15ull) >> m_shift);
}

void SGAddressSet::insert(const void* address) {
  // The first insert finds the table empty and grows it to 64 entries; after that the table
  // doubles before the count would pass half the size.
  if ((m_count + 1) * 2 > m_entries.size()) grow();
  size_t i = home(address);
  while (m_entries[i]) i = next(i);
  m_entries[i] = address;
  ++m_count;
}

void SGAddressSet::erase(const void* address) {
  if (m_entries.empty() || !address) return;
  size_t hole = home(address);
  while (m_entries[hole] != address) {
    if (!m_entries[hole]) return;
    hole = next(hole);
  }
  // Entries after the hole whose probe passed through it move back into it, so every probe still ends at the
  // first empty entry.
  for (size_t i = next(hole); m_entries[i]; i = next(i)) {
    const size_t wanted = home(m_entries[i]);
    // True when the entry's home lies cyclically outside (hole, i], meaning its probe passed
    // through the hole.
    const bool wantsBeforeHole = hole <= i ? (wanted <= hole || wanted > i) : (wanted <= hole && wanted > i);
    if (wantsBeforeHole) {
      m_entries[hole] = m_entries[i];
      hole = i;
    }
  }
  m_entries[hole] = nullptr;
  --m_count;
}

bool SGAddressSet::contains(const void* address) const {
  if (m_entries.empty() || !address) return false;
  for (size_t i = home(address);; i = next(i)) {
    if (m_entries[i] == address) return true;
    if (!m_entries[i]) return false;
  }
}

void SGAddressSet::grow() {
  std::vector<const void*> old = std::move(m_entries);
  const size_t size = old.empty() ? 64 : old.size() * 2;
  m_entries.assign(size, nullptr);
  m_shift = 64;
  for (size_t s = size; s > 1; s >>= 1) --m_shift;
  m_count = 0;
  for (const void* address : old)
    if (address) insert(address);
}
