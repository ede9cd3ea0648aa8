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

struct Registry {
  std::vector<SGNodeSlot> slots;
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
    r.slots.push_back(SGNodeSlot{});
    SGNodeSlots = SGNodeSlotView{r.slots.data(), r.slots.size()};
  } else {
    return 0;
  }
  uint64_t serial = (generation << kSlotBits) | slot;
  r.slots[slot] = SGNodeSlot{node, serial};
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

SGNodeSlotView SGNodeSlots;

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

void SGNoteScriptHandle(uint64_t serial, const void* handle) {
  Registry& r = registry();
  const uint64_t slot = serial & kSlotMask;
  if (slot < r.slots.size() && r.slots[slot].serial == serial) r.slots[slot].handle = handle;
}

size_t SGLiveNodeCount() { return registry().addresses.size(); }

SGNode* SGLiveNodeAt(const void* address) {
  if (!registry().addresses.contains(address)) return nullptr;
  return static_cast<SGNode*>(const_cast<void*>(address));
}

