/*
 * Slots are scanned from index 0, so a new finger always takes the lowest free one; ids are slot +
 * 1, leaving 0 to mean none, and ended only clears the held flag.
 */
#include "ZRTouchSlots.h"

namespace zrshell {

int TouchSlots::began(Key key) {
  if (find(key)) return 0;
  for (int slot = 0; slot < kCount; ++slot) {
    if (m_held[slot]) continue;
    m_held[slot] = true;
    m_keys[slot] = key;
    return slot + 1;
  }
  return 0;
}

int TouchSlots::find(Key key) const {
  for (int slot = 0; slot < kCount; ++slot)
    if (m_held[slot] && m_keys[slot] == key) return slot + 1;
  return 0;
}

int TouchSlots::ended(Key key) {
  const int id = find(key);
  if (id) m_held[id - 1] = false;
  return id;
}

int TouchSlots::count() const {
  int held = 0;
  for (bool h : m_held) held += h ? 1 : 0;
  return held;
}

void TouchSlots::clear() { m_held.fill(false); }

}  // namespace zrshell
