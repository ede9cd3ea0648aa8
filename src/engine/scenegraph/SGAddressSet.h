// A set of addresses with lookups of a probe or two: open addressing with linear probing, deletion by backward
// shift (no tombstones), grown to keep it at most half full.
#pragma once

#include <cstddef>
#include <vector>

class SGAddressSet {
 public:
  // `address` must not be null nor already held.
  void insert(const void* address);
  void erase(const void* address);
  bool contains(const void* address) const;
  size_t size() const { return m_count; }

 private:
  // Fibonacci hashing: the address's high product bits pick the entry.
  size_t home(const void* address) const;
  size_t next(size_t i) const { return (i + 1) & (m_entries.size() - 1); }
  void grow();

  std::vector<const void*> m_entries;  // null: empty
  size_t m_count = 0;
  int m_shift = 64;
};
