#include "TableColumnText.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "TableUtil.h"

namespace zr::tables {

namespace {

char unescaped(char c) {
  switch (c) {
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return c;
  }
}

static_assert(std::endian::native == std::endian::little);
constexpr uint64_t kOnes = 0x0101010101010101u;
constexpr uint64_t kLowBits = kOnes * 0x7F;
constexpr uint64_t kHighBits = kOnes * 0x80;

// The high bit of each byte of `word` that equals `byte`, and no other bit.
uint64_t bytesEqual(uint64_t word, char byte) {
  uint64_t x = word ^ (kOnes * static_cast<uint8_t>(byte));
  return ~(((x & kLowBits) + kLowBits) | x | kLowBits);
}

uint64_t loadWord(const char* p) {
  uint64_t word;
  memcpy(&word, p, sizeof word);
  return word;
}

// The first comma or backslash in [p, end), or end; eight bytes at a time.
const char* findCommaOrBackslash(const char* p, const char* end) {
  for (; end - p >= 8; p += 8) {
    uint64_t word = loadWord(p);
    if (uint64_t found = bytesEqual(word, ',') | bytesEqual(word, '\\')) return p + (std::countr_zero(found) >> 3);
  }
  while (p != end && *p != ',' && *p != '\\') ++p;
  return p;
}

// The number of bytes of `bits` whose high bit is set, when no other bit is: one multiply, where std::popcount
// without the instruction would be a library call.
size_t highBitCount(uint64_t bits) { return static_cast<size_t>(((bits >> 7) * kOnes) >> 56); }

// One more than the commas in the text: at least the number of cells it holds.
size_t mostCells(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  size_t commas = 0;
  for (; end - p >= 8; p += 8) commas += highBitCount(bytesEqual(loadWord(p), ','));
  return commas + static_cast<size_t>(std::count(p, end, ',')) + 1;
}

// Each cell is made for the column's type and set from its text, without a virtual call: table files can be
// large. A cell without backslashes is read where it stands in the text; only escaped cells are copied out.
template <class Cell>
std::vector<Cell> readCells(ColumnType type, std::string_view text) {
  const std::string_view fallback = TableUtil::defaultUtf8Text(type);
  std::vector<Cell> cells;
  cells.reserve(mostCells(text));
  std::string copy;
  bool escaped = false;
  auto finish = [&](std::string_view cell) {
    if (cell.empty() || cell == " ") cell = fallback;
    cells.emplace_back(type).setUtf8Value(cell);
  };
  const char* p = text.data();
  const char* end = p + text.size();
  for (;;) {
    const char* run = p;
    p = findCommaOrBackslash(p, end);
    if (p != end && *p == '\\') {
      copy.append(run, p);
      escaped = true;
      if (++p != end) copy += unescaped(*p++);
      continue;
    }
    if (escaped) {
      copy.append(run, p);
      finish(copy);
      copy.clear();
      escaped = false;
    } else {
      finish(std::string_view(run, static_cast<size_t>(p - run)));
    }
    if (p == end) break;
    ++p;  // past the comma
  }
  return cells;
}

}  // namespace

void readColumnText(TableColumn& column, std::string_view text) { ColumnCells(column.columnType(), text).moveInto(column); }

ColumnCells::ColumnCells(ColumnType type, std::string_view text) : m_type(type) {
  withColumnClass(type, [&](auto* tag) {
    using Cell = typename std::remove_pointer_t<decltype(tag)>::CellType;
    m_cells = readCells<Cell>(type, text);
  });
}

bool ColumnCells::moveInto(TableColumn& column) {
  if (column.columnType() != m_type) return false;
  return withColumnClass(m_type, [&](auto* tag) {
    using ColumnClass = std::remove_pointer_t<decltype(tag)>;
    auto* own = dynamic_cast<ColumnClass*>(&column);
    auto* cells = std::get_if<std::vector<typename ColumnClass::CellType>>(&m_cells);
    if (!own || !cells) return false;
    own->adoptCells(std::move(*cells));
    return true;
  });
}

}  // namespace zr::tables
