// CSV text and row strings of a table.
//
// Not part of this library yet: until they are, the CSV text is empty, nothing is imported, exported or loaded
// (loadCSV answers false), a row string leaves its output as it was and setting one changes nothing.
#include "ZRTable.h"

const char16_t* ZRTable::createCSV(bool, bool, bool) {
  m_textBuffer.clear();
  return m_textBuffer.c_str();
}

bool ZRTable::loadCSV(const utf16&, ColumnType, bool, bool, bool) { return false; }

void ZRTable::importCSV(const utf16&, ColumnType, bool, bool, bool) {}

void ZRTable::exportCSV(const utf16&, bool, bool, bool) {}

void ZRTable::getRowString(int, utf16&) const {}

void ZRTable::setRowString(int, const char16_t*) {}
