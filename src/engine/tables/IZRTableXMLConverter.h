// Upgrades the parse record of an older table file format to the current one.
#pragma once

#include <vector>

#include "TableRecords.h"

class IZRTableXMLConverter {
 public:
  virtual ~IZRTableXMLConverter() = default;
  virtual void convert(Table& table) = 0;
};

// Version 0 kept a column's cells as comma-separated fields, double-quoted when they held a comma or a line
// break; version 1 separates cells with commas and escapes the separators inside a cell with a backslash.
class ConversionFromZeroToOne : public IZRTableXMLConverter {
 public:
  void convert(Table& table) override;

  // Splits a version-0 column text into its cells; empty cells become the default text of `type`.
  void grabTokens(const std::string& text, ColumnType type);
  // Joins the cells into a version-1 column text.
  void convertTokens(std::string& text) const;
  const std::vector<std::string>& tokens() const { return m_tokens; }

 private:
  std::vector<std::string> m_tokens;
};
