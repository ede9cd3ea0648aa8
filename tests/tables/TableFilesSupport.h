// Shared by the table file tests: the game key of the fixture bundle, enciphered files, and tables whose cells
// hold every kind of awkward text.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TableFixture.h"
#include "TestSupport.h"
#include "ZRBundle.h"
#include "ZRCrypto.h"
#include "ZRTable.h"

namespace tablestest {

// The process's game key is built once, from the main bundle at the first use: always the fixture bundle's.
inline const uint8_t* gameKey() {
  static const uint8_t* key = [] {
    zrplatform::setMainBundle(zrtest::fixturePath("data/keybundle").string());
    return ZRCrypto::getGameKey();
  }();
  return key;
}

// The plaintext followed by `filler` and padded with spaces to whole blocks, enciphered under the game key.
inline std::string encipher(std::string plain, const std::string& filler = "") {
  plain += filler;
  plain.resize((plain.size() + 15) / 16 * 16, ' ');
  std::unique_ptr<uint8_t, decltype(&free)> out(ZRCrypto::encrypt(plain.data(), plain.size(), gameKey()), free);
  return std::string(reinterpret_cast<const char*>(out.get()), plain.size());
}

// Makes `path` the main bundle while alive; the fixture bundle comes back afterwards.
class BundleScope {
 public:
  explicit BundleScope(const std::string& path) {
    gameKey();
    zrplatform::setMainBundle(path);
  }
  ~BundleScope() { zrplatform::setMainBundle(zrtest::fixturePath("data/keybundle").string()); }
};

inline utf16 u16(const std::string& utf8) { return utf16(utf8.c_str()); }

// Texts that a naive escape would lose: separators, escapes, markup, line breaks, emoji and more.
inline const std::vector<std::string>& awkwardTexts() {
  static const std::vector<std::string> texts = {
      "plain",        "a,b",         "C:\\",           "\\n as two characters", "line\nbreak",   "cr\rlf\r\n",
      "tab\there",    "\"quoted\"",    "it's <b>&amp;</b>", "trailing\\",           "emoji \xF0\x9F\x98\x80 end",
      "caf\xC3\xA9", "|bar|",       "\\\\double",     "&lt;",                   ",,,",           "\"",
      "",
  };
  return texts;
}

// A table with a column of each type, titled rows, and the awkward texts in its Text, Image and Sound columns.
inline std::unique_ptr<ZRTable> everyTypeTable() {
  auto table = std::make_unique<ZRTable>();
  table->clear();
  const ColumnType types[] = {ColumnType::Text,    ColumnType::Integer, ColumnType::Real, ColumnType::Boolean,
                              ColumnType::Angle,   ColumnType::Image,   ColumnType::Sound};
  for (int i = 0; i < 7; ++i) {
    table->addColumnAtIndex(i, types[i]);
    table->setColumnTitle(i, u16("col " + std::to_string(i) + (i == 0 ? " & \"first\"" : "")));
  }
  table->setColumnReadOnly(2, true);
  const auto& texts = awkwardTexts();
  const int rows = static_cast<int>(texts.size());
  table->setNumberOfRows(rows);
  for (int row = 0; row < rows; ++row) {
    table->setRowTitle(row, u16("row <" + std::to_string(row) + "> 'x'"));
    table->setCellValue(row, 0, u16(texts[row]));
    table->setCellValue(row, 1, row * 1000 - 7000);
    table->setCellValue(row, 2, row * 0.125 - 1.5);
    table->setCellValue(row, 3, row % 2);
    table->setCellValue(row, 4, 359.5 - row);
    table->setCellValue(row, 5, u16(texts[rows - 1 - row]));
    table->setCellValue(row, 6, u16(texts[row] + ".caf"));
  }
  table->setTableName(u16("every <type> & \"kind\""));
  table->setFlags(77);
  table->setTableType(4);
  return table;
}

// Everything a table file keeps, as text: name, flags, type, counts, titles, column types, read-only flags, cells.
inline std::string describe(ZRTable& table) {
  std::string out = mirror(table.tableName()) + "|" + std::to_string(table.flags()) + "|" +
                    std::to_string(table.tableType()) + "|" + std::to_string(table.numberOfRows()) + "x" +
                    std::to_string(table.numberOfColumns()) + "\n";
  for (int c = 0; c < table.numberOfColumns(); ++c) {
    out += mirror(table.columnTitle(c)) + "/" + std::to_string(static_cast<int>(table.columnType(c))) + "/" +
           (table.columnReadOnly(c) ? "ro" : "rw") + "\n";
  }
  for (int r = 0; r < table.numberOfRows(); ++r) {
    out += "[" + mirror(table.rowTitle(r)) + "]";
    for (int c = 0; c < table.numberOfColumns(); ++c) {
      utf16 text;
      table.cellValue(r, c)->stringValue(text);
      out += " {" + mirror(text) + "}";
    }
    out += "\n";
  }
  return out;
}

}  // namespace tablestest
