/*
 * Builds the node's single output port from the value type it is given.
 */
#include "SGAttributeNode.h"

#include <cstdio>

namespace {

std::unique_ptr<SGPort> portFor(SGPortValueType type) {
  switch (type) {
    case SGPortValueType::STRING:
    // Asset names are held in plain string ports.
    case SGPortValueType::ASSETNAME: return std::make_unique<SGStringPort>();
    case SGPortValueType::NUMBER: return std::make_unique<SGNumberPort>();
    case SGPortValueType::INTEGER: return std::make_unique<SGIntegerPort>();
    case SGPortValueType::BOOLEAN: return std::make_unique<SGBooleanPort>();
    default: return nullptr;
  }
}

}  // namespace

SGAttributeNode::SGAttributeNode(SGPortValueType type) : m_port(portFor(type)) {
  addClassBits(SGAttributeNodeClass);
  // Without a port the node has no outputs, and portForID answers null for every id.
  if (m_port)
    addOutputPort(m_port.get(), type);
  else
    fputs("SGAttributeNode creation failed - unsupported type\n", stdout);
}
