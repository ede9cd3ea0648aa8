// The reference-counted base of scenes, spaces and nodes. Main thread only: the count is a plain integer.
#pragma once

#include <cstdint>

class SGObject {
 public:
  SGObject() = default;
  virtual ~SGObject() = default;
  SGObject(const SGObject&) = delete;
  SGObject& operator=(const SGObject&) = delete;

  SGObject* retain() {
    ++m_referenceCount;
    return this;
  }
  // Deletes the object through its virtual destructor when the last reference goes.
  void release() {
    if (--m_referenceCount == 0) delete this;
  }
  int32_t referenceCount() const { return m_referenceCount; }

 private:
  int32_t m_referenceCount = 1;
};

// Releases instead of deleting: for holding a reference in a std::unique_ptr.
struct ReleaseObject {
  void operator()(SGObject* object) const { object->release(); }
};
