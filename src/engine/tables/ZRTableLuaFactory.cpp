/*
 * Makes the wrapper tables the scripts use, recording each handle so the base destructor deletes
 * them.
 */
#include "ZRTableLuaFactory.h"

#include "ZRTableLuaWrapper.h"

ZRTable* ZRTableLuaFactory::createTable(lua_State* L, int reference) {
  auto* table = new ZRTableLuaWrapper(L, reference);
  m_handles.push_back(table->handle());
  return table;
}
