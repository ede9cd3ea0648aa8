// A node holding one value that the scripts set. Its one port answers every port id.
#pragma once

#include <memory>

#include "SGPorts.h"

class SGAttributeNode : public SGNode {
 public:
  // STRING, ASSETNAME, NUMBER, INTEGER or BOOLEAN; any other type gets no port (and a line on standard output).
  explicit SGAttributeNode(SGPortValueType type);
  SGPort* portForID(SGPortID) override { return m_port.get(); }
  SGPort* port() const { return m_port.get(); }

 private:
  std::unique_ptr<SGPort> m_port;
};
