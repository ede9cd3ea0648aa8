// Table cells: a typed value with its text conversions, as every file format and the scripts see them.
#pragma once

#include <string>
#include <string_view>

#include "ColumnType.h"
#include "utf16.h"

class ITableCell {
 public:
  virtual int kind() const = 0;  // 0 integer, 1 real, 2 text
  virtual void setValue(const utf16& text) = 0;
  virtual void stringValue(utf16& out) const = 0;
  virtual void jsonEscapedValue(utf16& out) const = 0;
  virtual void xmlEscapedValue(utf16& out) const = 0;
  virtual ~ITableCell() = default;
};

template <class T>
class TableCell : public ITableCell {
 public:
  explicit TableCell(ColumnType type) : m_value(), m_type(type) {}

  using ITableCell::setValue;
  // Stores the value and leaves the type alone; for text cells this is the text `setValue` itself.
  void setValue(const T& value) { m_value = value; }
  const T& value() const { return m_value; }
  ColumnType columnType() const { return m_type; }

  // The text form as the inside of a JSON string.
  void jsonEscapedValue(utf16& out) const override;
  void xmlEscapedValue(utf16& out) const override { stringValue(out); }

 protected:
  T m_value;
  ColumnType m_type;
};

extern template class TableCell<int>;
extern template class TableCell<double>;
extern template class TableCell<utf16>;

// Integer and Boolean cells. Text is read like the C library's atoi (clamped to the 32-bit range); Boolean text
// is 0 for "false" in any case and for texts that start with '0' and read as 0, else 1.
class TableIntCell final : public TableCell<int> {
 public:
  static constexpr ColumnType kOwnType = ColumnType::Integer;
  static bool holdsType(ColumnType type) { return type == ColumnType::Integer || type == ColumnType::Boolean; }

  explicit TableIntCell(ColumnType type = kOwnType) : TableCell(type) {}
  using TableCell::setValue;
  static constexpr int kKind = 0;
  int kind() const override { return kKind; }
  void setValue(const utf16& text) override;
  // setValue from the UTF-8 form of the text, as table files hold it.
  void setUtf8Value(std::string_view text);
  void stringValue(utf16& out) const override;  // "%i"
};

// Real and Angle cells. Text is read like atof and printed like "%lf", both independent of the C locale.
class TableRealCell final : public TableCell<double> {
 public:
  static constexpr ColumnType kOwnType = ColumnType::Real;
  static bool holdsType(ColumnType type) { return type == ColumnType::Real || type == ColumnType::Angle; }

  explicit TableRealCell(ColumnType type = kOwnType) : TableCell(type) {}
  using TableCell::setValue;
  static constexpr int kKind = 1;
  int kind() const override { return kKind; }
  void setValue(const utf16& text) override;
  void setUtf8Value(std::string_view text);
  void stringValue(utf16& out) const override;  // six decimals
};

// Text, Image and Sound cells.
class TableStringCell final : public TableCell<utf16> {
 public:
  static constexpr ColumnType kOwnType = ColumnType::Text;
  static bool holdsType(ColumnType) { return true; }

  explicit TableStringCell(ColumnType type = kOwnType) : TableCell(type) {}
  static constexpr int kKind = 2;
  int kind() const override { return kKind; }
  void setUtf8Value(std::string_view text) { m_value.assignUtf8(text); }
  void stringValue(utf16& out) const override { out = m_value; }
  // Entities for & ' " < >; a backslash before a backslash, comma, line feed, carriage return or tab.
  void xmlEscapedValue(utf16& out) const override;
};
