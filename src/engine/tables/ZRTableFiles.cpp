// Loading and saving a table as a table file, and the table's file text.
//
// These go through the table file reader and writer (createParser, createTable and initTableParser), which are
// not part of this library yet. Until they are, nothing is read or written: loads leave the table as it is and
// answer false, a save answers false, and the file text is empty.
#include "ZRTable.h"

bool ZRTable::loadTable(const utf16&) { return false; }

bool ZRTable::loadUnecryptedTable(const utf16&) { return false; }

bool ZRTable::loadTableWithBuffer(const utf16&) { return false; }

bool ZRTable::saveTable(const utf16&, bool) { return false; }

const char16_t* ZRTable::getFileStream() {
  m_textBuffer.clear();
  return m_textBuffer.c_str();
}

const char16_t* ZRTable::getFileStreamJSON() {
  m_textBuffer.clear();
  return m_textBuffer.c_str();
}
