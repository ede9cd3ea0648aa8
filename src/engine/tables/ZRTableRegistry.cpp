// The process-wide registry of live tables by handle.
#include <string_view>

#include "ZRTable.h"

namespace {

// Creation order, so that a lookup by name has one answer when several tables share the name.
uint64_t g_tablesCreated = 0;

}  // namespace

// Handles are never 0 and never one of a live table, also once the counter has wrapped.
void ZRTable::registerHandle() {
  uint32_t handle = 0;
  do {
    handle = ++g_nextHandle;
  } while (handle == 0 || g_tables.count(handle) != 0);
  m_handle = handle;
  m_creation = ++g_tablesCreated;
  g_tables.emplace(handle, this);
}

ZRTable* ZRTable::tableForHandle(const unsigned int& handle) {
  auto found = g_tables.find(handle);
  return found != g_tables.end() ? found->second : nullptr;
}

void ZRTable::deleteTable(unsigned int handle) { delete tableForHandle(handle); }

ZRTable* ZRTable::getTableNamed(const char16_t* name) {
  if (!name) return nullptr;
  ZRTable* newest = nullptr;
  for (const auto& [handle, table] : g_tables) {
    if (std::u16string_view(table->m_name.c_str()) != name) continue;
    if (!newest || table->m_creation > newest->m_creation) newest = table;
  }
  return newest;
}
