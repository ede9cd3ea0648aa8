// The game's purchase table: the table named "PurchaseTable" that the game project makes, one row a product.
// Column 0 holds the product identifier, 1 whether it is consumable (non-zero), and the purchase plug-in writes
// the title into 2, the price text into 3 and the purchase state into 4. Writes go through the table itself, so
// its observers and the scripts hear of them as of any change.
#pragma once

#include <optional>
#include <string>

class ZRTable;

namespace zrplugins {

class PurchaseTable {
 public:
  enum Column { kIdentifier = 0, kConsumable = 1, kTitle = 2, kPrice = 3, kState = 4 };

  // The live table of that name (looked up on every use: the game may make it anew), or nothing.
  static std::optional<PurchaseTable> find();

  int rows() const;
  // Column 0's text (empty when the cell is empty); nothing when the row has no such cell.
  std::optional<std::string> identifier(int row) const;
  // Column 1's integer value is not 0.
  bool consumable(int row) const;
  // The first row whose column 0 equals `identifier`, or -1.
  int rowOf(const std::string& identifier) const;
  void write(int row, Column column, const std::string& text);

 private:
  explicit PurchaseTable(ZRTable& table) : m_table(&table) {}
  ZRTable* m_table;
};

}  // namespace zrplugins
