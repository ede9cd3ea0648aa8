#include "ZRNotificationCenter.h"

#include <algorithm>

namespace zrplatform {

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, const void* object,
                                                         Observer observer) {
  auto entry = std::make_shared<Entry>(Entry{m_nextToken++, name, object, std::move(observer)});
  m_entries.push_back(entry);
  return entry->token;
}

void NotificationCenter::removeObserver(Token token) {
  auto found = std::find_if(m_entries.begin(), m_entries.end(), [token](const auto& e) { return e->token == token; });
  if (found == m_entries.end()) return;
  (*found)->removed = true;
  m_entries.erase(found);
}

void NotificationCenter::post(const std::string& name, const void* object) {
  const Notification notification{name, object};
  // A snapshot, so observers may add or remove registrations while they are called.
  std::vector<std::shared_ptr<Entry>> matching;
  for (const auto& entry : m_entries)
    if (entry->name == name && (!entry->object || entry->object == object)) matching.push_back(entry);
  for (const auto& entry : matching)
    if (!entry->removed && entry->observer) entry->observer(notification);
}

size_t NotificationCenter::observerCount(const std::string& name) const {
  return static_cast<size_t>(
      std::count_if(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e->name == name; }));
}

// Never destroyed: objects that outlive static destruction (a task still queued on the main queue holding a view)
// remove their observers from it as they go.
NotificationCenter& defaultCenter() {
  static NotificationCenter& center = *new NotificationCenter;
  return center;
}

}  // namespace zrplatform
