// The types a table column can have, as stored in table files and passed by scripts.
#pragma once

#include <cstdint>

enum class ColumnType : int32_t {
  Undefined = 0,  // made into Text when a column is created
  Text = 1,
  Integer = 2,
  Real = 3,
  Boolean = 4,
  Angle = 5,
  Image = 6,
  Sound = 7,
};

inline constexpr int32_t kLastColumnType = 7;

// The type a column made with `type` (not negative) gets: Undefined and values past Sound make a Text column.
inline constexpr ColumnType madeColumnType(ColumnType type) {
  auto value = static_cast<int32_t>(type);
  return value == 0 || value > kLastColumnType ? ColumnType::Text : type;
}
