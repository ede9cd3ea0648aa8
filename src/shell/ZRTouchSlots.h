// The eleven touch slots of the game view: a new finger takes the first free slot and keeps its id (slot + 1)
// until it lifts; a twelfth finger is never reported.
#pragma once

#include <array>
#include <cstdint>

namespace zrshell {

class TouchSlots {
 public:
  static constexpr int kCount = 11;
  using Key = int64_t;  // the platform's identity of one finger

  // The id given to a new finger, or 0 when every slot is held (or the finger already holds one).
  int began(Key key);
  // The id of a held finger, or 0.
  int find(Key key) const;
  // Frees the finger's slot; its id, or 0 when it held none.
  int ended(Key key);
  // Occupied slots.
  int count() const;
  void clear();

 private:
  std::array<Key, kCount> m_keys{};
  std::array<bool, kCount> m_held{};
};

}  // namespace zrshell
