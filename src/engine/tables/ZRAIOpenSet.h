// The open set of the path search: a binary min-heap of integer keys. Popping moves the hole down to a leaf along
// the smaller child, choosing the child without a branch (the comparison of two siblings is unpredictable), then
// lifts the last key into the hole; most lifts stop at once.
#pragma once

#include <cstddef>
#include <vector>

template <class Key>
class ZRAIOpenSet {
 public:
  bool empty() const { return m_keys.empty(); }

  void push(Key key) {
    m_keys.push_back(key);
    liftFrom(m_keys.size() - 1);
  }

  // Removes and returns the least key; the set must not be empty.
  Key pop() {
    Key least = m_keys.front();
    Key last = m_keys.back();
    m_keys.pop_back();
    const size_t count = m_keys.size();
    if (count == 0) return least;
    Key* keys = m_keys.data();
    size_t hole = 0;
    size_t child = 1;
    while (child + 1 < count) {
      child += size_t(keys[child + 1] < keys[child]);
      keys[hole] = keys[child];
      hole = child;
      child = 2 * hole + 1;
    }
    if (child < count) {
      keys[hole] = keys[child];
      hole = child;
    }
    keys[hole] = last;
    liftFrom(hole);
    return least;
  }

 private:
  void liftFrom(size_t at) {
    Key* keys = m_keys.data();
    Key key = keys[at];
    while (at > 0) {
      size_t parent = (at - 1) / 2;
      if (!(key < keys[parent])) break;
      keys[at] = keys[parent];
      at = parent;
    }
    keys[at] = key;
  }

  std::vector<Key> m_keys;
};
