#include "SGNode.h"

#include <cstdint>
#include <vector>

namespace {

// Every node alive, by address, with its serial: an open-addressing table (linear probing, deletion by backward
// shift), so that a script's handle or port table is checked with a probe or two, and by its address alone when a
// port table gives no more. Serials count up from 1 and stay below 2^53 for any realistic run, so a node that
// takes a freed address never carries the serial of a handle made for the one before.
class LiveNodes {
 public:
  void insert(const SGNode* node, uint64_t serial) {
    if ((m_count + 1) * 2 > m_entries.size()) grow();
    size_t i = home(node);
    while (m_entries[i].node) i = next(i);
    m_entries[i] = Entry{node, serial};
    ++m_count;
  }

  void erase(const SGNode* node) {
    if (m_entries.empty()) return;
    size_t hole = home(node);
    while (m_entries[hole].node != node) {
      if (!m_entries[hole].node) return;
      hole = next(hole);
    }
    // Entries after the hole whose probe passed through it move back into it, so every probe still ends at the
    // first empty entry.
    for (size_t i = next(hole); m_entries[i].node; i = next(i)) {
      const size_t wanted = home(m_entries[i].node);
      const bool wantsBeforeHole = hole <= i ? (wanted <= hole || wanted > i) : (wanted <= hole && wanted > i);
      if (wantsBeforeHole) {
        m_entries[hole] = m_entries[i];
        hole = i;
      }
    }
    m_entries[hole] = Entry{};
    --m_count;
  }

  // The serial of the live node at `address`, or 0.
  uint64_t serialAt(const void* address) const {
    if (m_entries.empty() || !address) return 0;
    for (size_t i = home(address);; i = next(i)) {
      const Entry& entry = m_entries[i];
      if (entry.node == address) return entry.serial;
      if (!entry.node) return 0;
    }
  }

 private:
  struct Entry {
    const SGNode* node = nullptr;
    uint64_t serial = 0;
  };

  // Fibonacci hashing: the address's high product bits pick the entry.
  size_t home(const void* address) const {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(address) * 0x9E3779B97F4A7C15ull) >> m_shift);
  }
  size_t next(size_t i) const { return (i + 1) & (m_entries.size() - 1); }

  void grow() {
    std::vector<Entry> old = std::move(m_entries);
    const size_t size = old.empty() ? 64 : old.size() * 2;
    m_entries.assign(size, Entry{});
    m_shift = 64;
    for (size_t s = size; s > 1; s >>= 1) --m_shift;
    m_count = 0;
    for (const Entry& entry : old)
      if (entry.node) insert(entry.node, entry.serial);
  }

  std::vector<Entry> m_entries;
  size_t m_count = 0;
  int m_shift = 64;
};

// Never destroyed, so that nodes released while the process exits (by a Lua state closed late) still find it.
LiveNodes& liveNodes() {
  static auto* live = new LiveNodes();
  return *live;
}

uint64_t g_lastSerial = 0;

uint64_t enlist(const SGNode* node) {
  const uint64_t serial = ++g_lastSerial;
  liveNodes().insert(node, serial);
  return serial;
}

}  // namespace

SGNode::SGNode() : m_serial(enlist(this)) {}

SGNode::~SGNode() { liveNodes().erase(this); }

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
  if (serial == 0 || liveNodes().serialAt(address) != serial) return nullptr;
  return static_cast<SGNode*>(const_cast<void*>(address));
}

SGNode* SGLiveNodeAt(const void* address) {
  if (liveNodes().serialAt(address) == 0) return nullptr;
  return static_cast<SGNode*>(const_cast<void*>(address));
}
