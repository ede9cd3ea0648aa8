// The node base: typed ports, a dirty flag and a lazy compute. A node computes when one of its unconnected ports
// is read while it is dirty; changes mark it and everything downstream dirty again.
#pragma once

#include <cstdint>
#include <vector>

#include "SGNodeClass.h"
#include "SGObject.h"
#include "SGPort.h"
#include "SGPortNameMap.h"

class SGNode : public SGObject {
 public:
  SGNode();
  ~SGNode() override;

  // Brings the node's results up to date; the base has none.
  virtual void compute() {}
  // The node's port for a port-name id, or null.
  virtual SGPort* portForID(SGPortID id) { return nullptr; }

  // Makes the node the port's owner and appends the port to the output list.
  void addOutputPort(SGPort* port, SGPortValueType type);
  // Makes the node the port's owner; the outputs added so far become the port's destinations, so a node adds its
  // outputs first.
  void addInputPort(SGPort* port, SGPortValueType type);
  // Computes when dirty, clearing the flag first so that reads of the node's own inputs do not compute it again.
  void update() {
    if (m_dirty) {
      m_dirty = 0;
      computeWhenPulled();
    }
  }

  SGNodeClass classBits() const { return m_classBits; }
  // True when every bit of `bits` is among the node's class bits.
  bool isKindOf(SGNodeClass bits) const { return (m_classBits & bits) == bits; }
  const std::vector<SGPort*>& outputPorts() const { return m_outputPorts; }
  bool isDirty() const { return m_dirty != 0; }
  void setDirty(bool dirty) { m_dirty = dirty ? 1 : 0; }
  // A number given to this node alone in the process: script handles check it, so a handle never reaches
  // another node that later took the same address.
  uint64_t serial() const { return m_serial; }

 protected:
  void addClassBits(SGNodeClass bits) { m_classBits |= bits; }
  // What update() runs once it has cleared the flag. A node whose compute() works only when it finds itself
  // dirty overrides this, so that a pull still brings it up to date.
  virtual void computeWhenPulled() { compute(); }

 private:
  SGNodeClass m_classBits = 0;
  std::vector<SGPort*> m_outputPorts;
  int32_t m_dirty = 1;
  uint64_t m_serial;
};

inline void SGPort::updateOwner() {
  if (m_owner) m_owner->update();
}

inline void SGPort::markAsDirty() {
  if (m_owner && !m_owner->isDirty()) markOwnerAndDownstream();
}

// A node's slot is its serial modulo this: no two nodes alive at once share one, and slots are reused, so they
// stay about as few as the nodes alive.
inline constexpr uint64_t SGNodeSlotCount = uint64_t{1} << 26;

// One slot of the node registry (SGNode.cpp): the node that has it and its serial, and the block of the script
// handle last made for the node, kept for prefetching alone (never read through: the handle may have been
// collected since).
struct SGNodeSlot {
  const SGNode* node;
  uint64_t serial;
  const void* handle = nullptr;
};
// The registry's slots as they stand, written by SGNode.cpp alone: here so that the checks every port set makes
// are inlined into the setters. Main thread only.
struct SGNodeSlotView {
  const SGNodeSlot* slots = nullptr;
  uint64_t count = 0;
};
extern SGNodeSlotView SGNodeSlots;

// The node at `address` when it is alive and still carries `serial`; null otherwise. Main thread only.
inline SGNode* SGLiveNode(const void* address, uint64_t serial) {
  const uint64_t slot = serial & (SGNodeSlotCount - 1);
  if (!address || serial == 0 || slot >= SGNodeSlots.count) return nullptr;
  const SGNodeSlot& entry = SGNodeSlots.slots[slot];
  if (entry.node != address || entry.serial != serial) return nullptr;
  return static_cast<SGNode*>(const_cast<void*>(address));
}
// Scripts mostly set the ports of many nodes in the order they made them, and nodes take slots in that order: the
// port setters ask the processor for the node kPrefetchSlots slots after the one of `serial`: the lines of bytes
// [offset, offset + size) (the same port in a node of the same class) at every set, and the node's first cache
// line (its own fields) and the block of its script handle at the first set after one on another node, so that
// they are loaded by the time that node's turn comes. Measured on a frame that sets x, y and angle of 10,000
// sprites: about a third less time, and asking for the node's first line and its handle at every set instead of
// once costs a tenth more.
inline constexpr uint64_t kPrefetchSlots = 8;
// The slot of the node the last prefetch was made for (the one of `serial`, not the one ahead).
inline uint64_t SGPrefetchedFromSlot = ~uint64_t{0};
inline void SGPrefetchNodeAhead(uint64_t serial, size_t offset, size_t size) {
  const uint64_t from = serial & (SGNodeSlotCount - 1);
  const uint64_t slot = from + kPrefetchSlots;
  if (slot >= SGNodeSlots.count) return;
  const SGNodeSlot& ahead = SGNodeSlots.slots[slot];
  if (!ahead.node) return;
  const bool anotherNode = from != SGPrefetchedFromSlot;
  SGPrefetchedFromSlot = from;
  // A prefetch never faults, so the bytes need not be the port's, nor the node's, for a node of another class,
  // nor a handle's that was collected.
  const auto prefetchLines = [](uintptr_t start, size_t bytes) {
    constexpr uintptr_t kLine = 64;
    for (uintptr_t line = start & ~(kLine - 1); line < start + bytes; line += kLine)
      __builtin_prefetch(reinterpret_cast<const void*>(line));
  };
  prefetchLines(reinterpret_cast<uintptr_t>(ahead.node) + offset, size);
  if (!anotherNode) return;
  __builtin_prefetch(ahead.node);
  // The handle's block and the userdata header before it (48 bytes in LuaJIT's 64-bit layout), which the script's
  // lookup reads.
  if (const auto handle = reinterpret_cast<uintptr_t>(ahead.handle)) prefetchLines(handle - 48, 48 + 24);
}
// Notes where the script handle just made for the node of `serial` keeps its block (NodeHandle), for the
// prefetching above.
void SGNoteScriptHandle(uint64_t serial, const void* handle);
// The node alive at `address`, whichever it is; null when none is. Main thread only.
SGNode* SGLiveNodeAt(const void* address);
// How many nodes are alive. Main thread only.
size_t SGLiveNodeCount();

// A node that a render manager draws.
class SGRenderNode : public SGNode {
 public:
  SGRenderNode() { addClassBits(SGRenderNodeClass); }

  int32_t layer() const { return m_layer; }
  void setLayer(int32_t layer) { m_layer = layer; }
  // The drawing order: true when a's layer is below b's.
  static bool compare(const SGRenderNode* a, const SGRenderNode* b) { return a->m_layer < b->m_layer; }

 private:
  int32_t m_layer = 0;
};
