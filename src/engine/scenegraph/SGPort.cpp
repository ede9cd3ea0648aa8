#include "SGPort.h"

#include <algorithm>
#include <unordered_set>

#include "SGNode.h"
#include "ZRLog.h"

const std::string& SGEmptyText() {
  static const std::string empty;
  return empty;
}

SGPort::~SGPort() { disconnect(); }

const std::string& SGPort::stringValue() { return SGEmptyText(); }
float SGPort::numberValue() { return 0.0f; }
int32_t SGPort::intValue() { return 0; }
bool SGPort::boolValue() { return false; }
SGColor SGPort::colorValue() { return SGColor{}; }
std::shared_ptr<SGSound> SGPort::soundValue() { return nullptr; }
SGImage SGPort::imageValue() { return SGImage{}; }

void SGPort::setValue(SGPort* source) {
  if (source)
    connectTo(source);
  else
    disconnect();
}

bool SGPort::connectTo(SGPort* source) {
  if (source == m_source) return true;
  if (source == this || reaches(source)) {
    LOGE("SGPort", "connection refused: it would close a loop");
    return false;
  }
  // Take the new reference before the old one goes: the old source's node may hold the last reference to the new.
  if (source->m_owner) source->m_owner->retain();
  disconnect();
  m_source = source;
  source->addDestPort(this);
  return true;
}

void SGPort::disconnect() {
  SGPort* source = m_source;
  if (!source) return;
  m_source = nullptr;
  source->removeDestPort(this);
  if (source->m_owner) source->m_owner->release();
}

void SGPort::removeDestPort(SGPort* port) {
  auto found = std::find(m_destinations.begin(), m_destinations.end(), port);
  if (found != m_destinations.end()) m_destinations.erase(found);
}

void SGPort::markOwnerAndDownstream() {
  // The flag is set after the walk: an input's destinations are its own node's outputs.
  for (SGPort* destination : m_destinations) destination->markAsDirty();
  m_owner->setDirty(true);
}

// True when `target` is downstream of this port along the destination lists, the paths marking walks.
bool SGPort::reaches(const SGPort* target) const {
  std::vector<const SGPort*> pending{this};
  std::unordered_set<const SGPort*> seen{this};
  while (!pending.empty()) {
    const SGPort* port = pending.back();
    pending.pop_back();
    for (const SGPort* next : port->m_destinations) {
      if (next == target) return true;
      if (seen.insert(next).second) pending.push_back(next);
    }
  }
  return false;
}
