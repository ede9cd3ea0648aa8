/*
 * Wraps the game's purchase table for the purchase plug-in. find() resolves the live table each
 * time it is called, the readers turn a cell into UTF-8 text or a flag, rowOf() searches by
 * identifier, and write() stores text as UTF-16 through the table.
 */
#include "ZRPurchaseTable.h"

#include <cstdlib>

#include "TableCells.h"
#include "ZRTable.h"

namespace zrplugins {

std::optional<PurchaseTable> PurchaseTable::find() {
  ZRTable* table = ZRTable::getTableNamed(u"PurchaseTable");
  if (!table) return std::nullopt;
  return PurchaseTable(*table);
}

int PurchaseTable::rows() const { return m_table->numberOfRows(); }

std::optional<std::string> PurchaseTable::identifier(int row) const {
  ITableCell* cell = m_table->cellValue(row, kIdentifier);
  if (!cell) return std::nullopt;
  // A string cell gives its text directly; a cell of any other kind is rendered through
  // stringValue.
  if (cell->kind() == TableStringCell::kKind) return std::string(static_cast<TableStringCell*>(cell)->value().utf8());
  utf16 text;
  cell->stringValue(text);
  return std::string(text.utf8());
}

bool PurchaseTable::consumable(int row) const {
  ITableCell* cell = m_table->cellValue(row, kConsumable);
  if (!cell) return false;
  switch (cell->kind()) {
    case TableIntCell::kKind:
      return static_cast<TableIntCell*>(cell)->value() != 0;
    case TableRealCell::kKind:
      // A real is truncated toward zero, so 0.7 reads as not consumable while 1.2 reads as
      // consumable.
      return static_cast<int>(static_cast<TableRealCell*>(cell)->value()) != 0;
    default:
      // Text goes through atoi, so "1" or "2x" count as consumable while "" or "yes" do not.
      return std::atoi(static_cast<TableStringCell*>(cell)->value().utf8()) != 0;
  }
}

int PurchaseTable::rowOf(const std::string& identifier) const {
  for (int row = 0; row < rows(); ++row)
    if (this->identifier(row) == identifier) return row;
  return -1;
}

void PurchaseTable::write(int row, Column column, const std::string& text) {
  m_table->setCellValue(row, column, utf16(std::string_view(text)));
}

}  // namespace zrplugins
