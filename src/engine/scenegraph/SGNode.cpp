#include "SGNode.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "SGAddressSet.h"

namespace {

// Every node alive has a slot here. Its serial holds the slot's index in the low bits and how many nodes have had
// the slot in the high bits, so a handle is checked with one array access, and a node that reuses a slot never
// carries the serial of a handle made for an earlier one. Serials stay below 2^53, so the scripts can hold them
// exactly as numbers.
constexpr uint64_t kSlotBits = 26;
static_assert(SGNodeSlotCount == uint64_t{1} << kSlotBits);
constexpr uint64_t kSlotMask = SGNodeSlotCount - 1;
constexpr uint64_t kLastGeneration = (uint64_t{1} << (53 - kSlotBits)) - 1;

struct Slot {
  const SGNode* node;
  uint64_t serial;
  // The block of the script handle last made for the node, for prefetching alone: never read through, since the
  // handle may have been collected since.
  const void* handle = nullptr;
};

struct Registry {
  std::vector<Slot> slots;
  // A heap with the lowest free slot on top: nodes made after others were freed take the lowest slots first, so
  // the slots follow the order the nodes were made in, as those of fresh slots do (the scripts' port caches and
  // the setters' prefetching go by slot).
  std::vector<uint64_t> free;
  // Every node alive, by address, for the port tables of the scripts, which name their node by its address alone.
  SGAddressSet addresses;
};

// Never destroyed, so that nodes released while the process exits (by a Lua state closed late) still find it.
Registry& registry() {
  static auto* live = new Registry();
  return *live;
}

// 0 (no handle ever matches it) in the unlikely case that every slot is taken.
uint64_t claimSlot(const SGNode* node) {
  Registry& r = registry();
  r.addresses.insert(node);
  uint64_t slot, generation = 1;
  if (!r.free.empty()) {
    std::pop_heap(r.free.begin(), r.free.end(), std::greater<>());
    slot = r.free.back();
    r.free.pop_back();
    generation = (r.slots[slot].serial >> kSlotBits) + 1;
  } else if (r.slots.size() <= kSlotMask) {
    slot = r.slots.size();
    r.slots.push_back(Slot{});
  } else {
    return 0;
  }
  uint64_t serial = (generation << kSlotBits) | slot;
  r.slots[slot] = Slot{node, serial};
  return serial;
}

void freeSlot(const SGNode* node, uint64_t serial) {
  Registry& r = registry();
  r.addresses.erase(node);
  if (serial == 0) return;
  uint64_t slot = serial & kSlotMask;
  r.slots[slot].node = nullptr;
  // A slot whose generations are used up is retired rather than let a serial repeat.
  if ((serial >> kSlotBits) < kLastGeneration) {
    r.free.push_back(slot);
    std::push_heap(r.free.begin(), r.free.end(), std::greater<>());
  }
}

}  // namespace

SGNode::SGNode() : m_serial(claimSlot(this)) {}

SGNode::~SGNode() { freeSlot(this, m_serial); }

void SGNode::addOutputPort(SGPort* port, SGPortValueType type) {
  port->m_owner = this;
  port->m_valueType = type;
  m_outputPorts.push_back(port);
}

void SGNode::addInputPort(SGPort* port, SGPortValueType type) {
  port->m_owner = this;
  port->m_valueType = type;
  for (SGPort* output : m_outputPorts) port->addDestPort(output);
}

SGNode* SGLiveNode(const void* address, uint64_t serial) {
  const Registry& r = registry();
  uint64_t slot = serial & kSlotMask;
  if (!address || serial == 0 || slot >= r.slots.size()) return nullptr;
  const Slot& entry = r.slots[slot];
  if (entry.node != address || entry.serial != serial) return nullptr;
  return static_cast<SGNode*>(const_cast<void*>(address));
}

namespace {

// Every cache line of the `size` bytes from `from`.
void prefetchLines(uintptr_t from, size_t size) {
  constexpr uintptr_t kLine = 64;
  for (uintptr_t line = from & ~(kLine - 1); line < from + size; line += kLine)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace

void SGPrefetchNodeAhead(uint64_t serial, size_t offset, size_t size) {
  const Registry& r = registry();
  const uint64_t slot = (serial & kSlotMask) + kPrefetchSlots;
  if (slot >= r.slots.size()) return;
  const auto ahead = reinterpret_cast<uintptr_t>(r.slots[slot].node);
  if (ahead == 0) return;
  // A prefetch never faults, so the bytes need not be the port's, nor the node's, for a node of another class,
  // nor a handle's that was collected.
  __builtin_prefetch(reinterpret_cast<const void*>(ahead));
  prefetchLines(ahead + offset, size);
  // The handle's block and the userdata header before it (48 bytes in LuaJIT's 64-bit layout), which the script's
  // lookup reads.
  if (const auto handle = reinterpret_cast<uintptr_t>(r.slots[slot].handle)) prefetchLines(handle - 48, 48 + 24);
}

void SGNoteScriptHandle(uint64_t serial, const void* handle) {
  Registry& r = registry();
  const uint64_t slot = serial & kSlotMask;
  if (slot < r.slots.size() && r.slots[slot].serial == serial) r.slots[slot].handle = handle;
}

SGNode* SGLiveNodeAt(const void* address) {
  if (!registry().addresses.contains(address)) return nullptr;
  return static_cast<SGNode*>(const_cast<void*>(address));
}

