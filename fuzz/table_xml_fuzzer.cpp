// Table files: the expat reader behind every table load, and the writer of the next save. What the writer makes
// of a loaded table must load again.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "ZRTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrfuzz::InputFile file(".xml");
  ZRTable table;
  if (!table.loadUnecryptedTable(utf16(file.write(data, size).c_str()))) return 0;
  utf16 saved(table.getFileStream());
  ZRTable reloaded;
  zrfuzz::require(reloaded.loadTableWithBuffer(saved), "a saved table loads again");
  zrfuzz::require(reloaded.numberOfRows() == table.numberOfRows() &&
                      reloaded.numberOfColumns() == table.numberOfColumns(),
                  "a saved table keeps its shape");
  return 0;
}
