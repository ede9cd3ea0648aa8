// CSV import of tables (text or file), with each combination of header records and row names chosen by the first
// byte, and the CSV made from the result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "ZRTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  ZRTable table;
  table.importCSV(utf16(text.c_str()), static_cast<ColumnType>(flags >> 3 & 7), flags & 1, flags & 2, flags & 4);
  zrfuzz::require(table.numberOfColumns() >= 1, "an import makes at least one column");
  table.createCSV(flags & 1, flags & 4, flags & 2);
  return 0;
}
