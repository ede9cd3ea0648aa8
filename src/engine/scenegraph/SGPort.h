// The base of every port: an owner node, a value type, the ports that read from this one (or must be marked when
// it changes) and the port this one reads through to. Typed storage and the native getter of each kind come with
// the typed ports (SGPorts.h); the getters here answer the defaults.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "SGColor.h"
#include "SGImage.h"
#include "SGPortValueType.h"

class SGNode;
class SGSound;

class SGPort {
 public:
  SGPort() = default;
  // Disconnects from the source, which releases the source's node.
  virtual ~SGPort();
  SGPort(const SGPort&) = delete;
  SGPort& operator=(const SGPort&) = delete;

  // Getters never throw of their own accord, but reading a port may compute its node, which may call the scripts:
  // none of them is noexcept.
  virtual const std::string& stringValue();
  virtual float numberValue();
  virtual int32_t intValue();
  virtual bool boolValue();
  virtual SGColor colorValue();
  virtual std::shared_ptr<SGSound> soundValue();
  virtual SGImage imageValue();
  // Reads through to `source` from now on, or disconnects when it is null. Nothing is marked.
  virtual void setValue(SGPort* source);

  // Connects to `source` (not null), replacing any source this port had. Refused, with a log line, when the
  // connection would close a loop (marking would never end): the port then stays as it was. True when connected.
  bool connectTo(SGPort* source);
  // Releases the source's node and leaves the source's destinations; nothing when unconnected.
  void disconnect();
  void addDestPort(SGPort* port) { m_destinations.push_back(port); }
  // Removes the first occurrence, keeping the order of the rest.
  void removeDestPort(SGPort* port);
  // Marks the owner and everything downstream of it dirty; stops at a node that is already dirty. Defined in
  // SGNode.h, inline, since a port set mostly finds its node dirty already.
  inline void markAsDirty();

  SGNode* owner() const { return m_owner; }
  SGPortValueType valueType() const { return m_valueType; }
  SGPort* source() const { return m_source; }
  const std::vector<SGPort*>& destinations() const { return m_destinations; }

 protected:
  // Brings the owner up to date before a stored value is read (defined in SGNode.h).
  inline void updateOwner();
  // A typed port's native getter: the source's getter of the same kind when connected, else the stored value,
  // with the owner brought up to date first.
  template <class T>
  T readThrough(T (SGPort::*getter)(), const T& stored) {
    if (m_source) return (m_source->*getter)();
    updateOwner();
    return stored;
  }
  // Stores and marks only when the value differs, compared with != (so a NaN always differs).
  template <class T, class V>
  void storeIfChanged(T& stored, const V& value) {
    if (!(value != stored)) return;
    stored = value;
    markAsDirty();
  }

 private:
  friend class SGNode;  // sets the owner and value type when the node adds the port
  bool reaches(const SGPort* target) const;
  // What markAsDirty does for an owner that is not dirty yet.
  void markOwnerAndDownstream();

  SGNode* m_owner = nullptr;
  SGPortValueType m_valueType = SGPortValueType::NIL;
  std::vector<SGPort*> m_destinations;
  SGPort* m_source = nullptr;
};

// The one empty text that every port without one answers.
const std::string& SGEmptyText();
