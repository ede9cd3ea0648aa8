// Weak references to objects that the scripts delete explicitly (the asset and sound managers): code that keeps a
// pointer to one, a scene or a node, holds a ZRLiveRef and sees null once the object is gone, never freed memory.
#pragma once

#include <memory>

template <class T>
class ZRLiveTarget;

template <class T>
class ZRLiveRef {
 public:
  ZRLiveRef() = default;
  // The object, or null once it has been destroyed (or for a reference to nothing).
  T* get() const { return m_alive.expired() ? nullptr : m_object; }

 private:
  friend class ZRLiveTarget<T>;
  ZRLiveRef(T* object, std::weak_ptr<const bool> alive) : m_object(object), m_alive(std::move(alive)) {}

  T* m_object = nullptr;
  std::weak_ptr<const bool> m_alive;
};

// Base of an object that hands out live references to itself (T derives from ZRLiveTarget<T>). References read
// null from the moment the object's destructor has finished.
template <class T>
class ZRLiveTarget {
 public:
  ZRLiveRef<T> liveRef() { return ZRLiveRef<T>(static_cast<T*>(this), m_alive); }

 protected:
  ZRLiveTarget() = default;
  ~ZRLiveTarget() = default;
  ZRLiveTarget(const ZRLiveTarget&) = delete;
  ZRLiveTarget& operator=(const ZRLiveTarget&) = delete;

 private:
  std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// A live reference to `object`, or the reference to nothing for null.
template <class T>
ZRLiveRef<T> ZRLiveRefTo(T* object) {
  return object ? object->liveRef() : ZRLiveRef<T>();
}
