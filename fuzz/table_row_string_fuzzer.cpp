// Row strings (tableHelper.setRowString): one row as "title|cell|cell|", bars and backslashes escaped. Reading a
// row back and setting it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "ZRTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The text as UTF-16 units, up to the first zero unit.
  std::u16string text(size / 2, u'\0');
  memcpy(text.data(), data, text.size() * 2);
  text.resize(text.find(u'\0') == std::u16string::npos ? text.size() : text.find(u'\0'));

  ZRTable table;
  table.addColumnAtIndex(1, ColumnType::Integer);
  table.addColumnAtIndex(2, ColumnType::Real);
  table.addColumnAtIndex(3, ColumnType::Boolean);
  table.setRowString(0, text.c_str());
  utf16 first, second;
  table.getRowString(0, first);
  table.setRowString(0, first.c_str());
  table.getRowString(0, second);
  zrfuzz::require(std::u16string(first.c_str()) == second.c_str(), "a row string read back sets the same row");
  return 0;
}
