/*
 * Each table change first runs in the base ZRTable and is then reported to the scripts.
 * updateLuaEngine pushes reportChange and then the registry value, and runs them as one protected
 * call with a single argument. reportChange therefore finds that value at stack index 1. Whatever
 * the call leaves, or however it fails, the stack height is put back afterwards.
 */
#include "ZRTableLuaWrapper.h"

#include <lua.hpp>

#include "ZRLuaCall.h"
#include "ZRScriptInterface.h"

namespace {

// require(the table-attribute module).changedFromC(value), all inside one protected call: a missing module, a
// module that cannot be indexed and an error in changedFromC all fail there alike.
int reportChange(lua_State* L) {
  lua_getglobal(L, "require");
  lua_pushstring(L, zr::script::tableAttributeModule);
  // This is an unprotected call, so an error here unwinds to the protected call made in
  // updateLuaEngine.
  lua_call(L, 1, 1);
  lua_getfield(L, -1, zr::script::changedFromC);
  // Index 1 holds the registry value, which updateLuaEngine passes as the protected call's only
  // argument.
  lua_pushvalue(L, 1);
  lua_call(L, 1, 0);
  return 0;
}

}  // namespace

ZRTableLuaWrapper::ZRTableLuaWrapper(lua_State* L, int reference) : m_L(L), m_reference(reference) {}

void ZRTableLuaWrapper::updateLuaEngine() {
  // Without a reference or a state there is nothing to report to.
  if (m_reference == LUA_REFNIL || !m_L) return;
  const int top = lua_gettop(m_L);
  lua_pushcfunction(m_L, reportChange);
  lua_rawgeti(m_L, LUA_REGISTRYINDEX, m_reference);
  ZRCallDroppingErrors(m_L, 1, 0);
  // Restores the stack height found on entry, whatever the call pushed or left after an error.
  lua_settop(m_L, top);
}

TableColumn* ZRTableLuaWrapper::addColumnAtIndex(int index, ColumnType type) {
  // The base call runs first, so the scripts see the table already changed. Its result is handed
  // back as it was.
  return reported(ZRTable::addColumnAtIndex(index, type));
}

void ZRTableLuaWrapper::removeColumnAtIndex(int index) {
  ZRTable::removeColumnAtIndex(index);
  // The report comes after the change, so scripts reading the table see the new shape.
  updateLuaEngine();
}

void ZRTableLuaWrapper::addRowAtIndex(int row) {
  ZRTable::addRowAtIndex(row);
  updateLuaEngine();
}

void ZRTableLuaWrapper::removeRowAtIndex(int row) {
  ZRTable::removeRowAtIndex(row);
  updateLuaEngine();
}

bool ZRTableLuaWrapper::setCellValue(int row, int column, const utf16& text) {
  return reported(ZRTable::setCellValue(row, column, text));
}

bool ZRTableLuaWrapper::setCellValue(int row, int column, int value) {
  return reported(ZRTable::setCellValue(row, column, value));
}

bool ZRTableLuaWrapper::setCellValue(int row, int column, double value) {
  return reported(ZRTable::setCellValue(row, column, value));
}

void ZRTableLuaWrapper::setColumnType(int column, ColumnType type) {
  ZRTable::setColumnType(column, type);
  updateLuaEngine();
}

void ZRTableLuaWrapper::setColumnTitle(int column, const utf16& title) {
  ZRTable::setColumnTitle(column, title);
  updateLuaEngine();
}

void ZRTableLuaWrapper::setRowTitle(int row, const utf16& title) {
  ZRTable::setRowTitle(row, title);
  updateLuaEngine();
}

void ZRTableLuaWrapper::setRowString(int row, const char16_t* text) {
  ZRTable::setRowString(row, text);
  updateLuaEngine();
}
