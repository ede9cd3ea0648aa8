// `ZRTableLuaWrapper`: the table class of the running game. Every change of its content or shape is reported to
// the scripts, through `changedFromC` of the table-attribute module, with the value the table was made for.
#pragma once

#include "ZRTable.h"

struct lua_State;

class ZRTableLuaWrapper : public ZRTable {
 public:
  // `reference` is a registry reference to the value changes are reported with; −1 (nil) reports nothing.
  ZRTableLuaWrapper(lua_State* L, int reference);

  TableColumn* addColumnAtIndex(int index, ColumnType type) override;
  void removeColumnAtIndex(int index) override;
  void addRowAtIndex(int row) override;
  void removeRowAtIndex(int row) override;
  bool setCellValue(int row, int column, const utf16& text) override;
  bool setCellValue(int row, int column, int value) override;
  bool setCellValue(int row, int column, double value) override;
  void setColumnType(int column, ColumnType type) override;
  void setColumnTitle(int column, const utf16& title) override;
  void setRowTitle(int row, const utf16& title) override;
  void setRowString(int row, const char16_t* text) override;

  int reference() const { return m_reference; }

 private:
  // Calls changedFromC(value) under a protected call; every failure is dropped and the stack is left as found.
  void updateLuaEngine();
  template <class Result>
  Result reported(Result result) {
    updateLuaEngine();
    return result;
  }

  lua_State* m_L;
  int m_reference;
};
