#include "SGNode.h"

#include <unordered_map>

namespace {

// Every node alive, with its serial. Never destroyed, so that nodes released while the process exits (by a Lua
// state closed late) still find it.
std::unordered_map<const void*, uint64_t>& liveNodes() {
  static auto* live = new std::unordered_map<const void*, uint64_t>();
  return *live;
}
uint64_t g_lastSerial = 0;

}  // namespace

SGNode::SGNode() : m_serial(++g_lastSerial) { liveNodes()[this] = m_serial; }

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
  if (!address) return nullptr;
  auto found = liveNodes().find(address);
  if (found == liveNodes().end() || found->second != serial) return nullptr;
  return static_cast<SGNode*>(const_cast<void*>(address));
}
