// Notifications between the parts of the shell: observers register for a name (and, optionally, one sender
// object); a post calls every matching observer at once, on the posting thread, in the order they registered.
// Main thread only. A name is an exported string constant whose text equals the constant's name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zrplatform {

struct Notification {
  std::string name;
  const void* object = nullptr;  // the sender, or null
};

class NotificationCenter {
 public:
  using Token = uint64_t;  // 0 is never a valid token
  using Observer = std::function<void(const Notification&)>;

  // Calls `observer` for each post of `name` whose object is `object` (any object when `object` is null).
  Token addObserver(const std::string& name, const void* object, Observer observer);
  // Removes one registration; an unknown or removed token is ignored. An observer removed during a post is not
  // called after its removal, not even by that post.
  void removeObserver(Token token);
  void post(const std::string& name, const void* object = nullptr);

  size_t observerCount(const std::string& name) const;

 private:
  struct Entry {
    Token token;
    std::string name;
    const void* object;
    Observer observer;
    bool removed = false;
  };
  std::vector<std::shared_ptr<Entry>> m_entries;
  Token m_nextToken = 1;
};

// The process's notification centre.
NotificationCenter& defaultCenter();

}  // namespace zrplatform
