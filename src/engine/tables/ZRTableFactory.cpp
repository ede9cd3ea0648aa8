/*
 * Each table made here is recorded by handle, and the destructor deletes every one still
 * registered.
 */
#include "ZRTableFactory.h"

#include "ZRTable.h"

ZRTableFactory::~ZRTableFactory() {
  // Deleting by handle skips tables already deleted, since an unknown handle finds no table.
  for (uint32_t handle : m_handles) ZRTable::deleteTable(handle);
  m_handles.clear();
}

ZRTable* ZRTableFactory::createTable() {
  auto* table = new ZRTable();
  // Recording the handle is what puts the table under the destructor's cleanup.
  m_handles.push_back(table->handle());
  return table;
}
