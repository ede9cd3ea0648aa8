// Loading and saving a table as a table file, and the steps between a table and the parse record.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ColumnCellsReader.h"
#include "TableColumnText.h"
#include "TableFileIO.h"
#include "TableUtil.h"
#include "TablesXML.h"
#include "ZRCipherStream.h"
#include "ZRCrypto.h"
#include "ZRLog.h"
#include "ZRParallel.h"
#include "ZRTable.h"

namespace {

constexpr const char* kPurchaseTableName = "PurchaseTable";
constexpr unsigned int kPurchaseTableFlags = 26;
constexpr TableType kPurchaseTableType = 3;
constexpr unsigned int kDefaultFlags = 9;

std::unique_ptr<IZRTableParser> newParser() { return std::unique_ptr<IZRTableParser>(ZRTable::createParser()); }

struct FreeDeleter {
  void operator()(uint8_t* bytes) const { free(bytes); }
};

// The plaintext a deciphering load hands to the parser at a time.
constexpr size_t kReadPiece = size_t(64) << 10;

bool isTrailingSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Names are written as attribute values. A reader turns a raw tab or line break there into a blank, so those
// are written as character references, which it keeps.
void escapeForXml(utf16& name) {
  static const struct {
    char16_t c;
    const char16_t* entity;
  } kEntities[] = {{u'&', u"&amp;"}, {u'\'', u"&apos;"}, {u'"', u"&quot;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"},
                   {u'\t', u"&#9;"},  {u'\n', u"&#10;"},  {u'\r', u"&#13;"}};
  for (const auto& entity : kEntities) TableUtil::cellSubstitute(name, entity.c, entity.entity);
}

// A file holds at least one byte for each cell (or, without columns, each row) of the table it describes: counts
// its text cannot hold would only make the table, and its next save, allocate without bound.
bool countsFitText(const Table& record, size_t length) {
  uint64_t rows = static_cast<uint64_t>(std::max(record.numRows, 0));
  uint64_t columns = record.numCols >= 0 ? static_cast<uint64_t>(record.numCols) : record.columns.size();
  if (rows * std::max<uint64_t>(columns, 1) <= length) return true;
  LOGE("ZRTable", "table file of %s: %llu rows of %llu columns are more than its %zu bytes hold", record.name.utf8(),
       static_cast<unsigned long long>(rows), static_cast<unsigned long long>(columns), length);
  return false;
}

ColumnType columnTypeMadeFor(const Column& record) {
  return record.type == ColumnType::Undefined ? ColumnType::Text : record.type;
}

// Below this much column text, one thread reads every column: starting others would cost more than they save.
constexpr size_t kParallelText = size_t(256) << 10;

ColumnType cellTypeFor(const Column& record) { return madeColumnType(columnTypeMadeFor(record)); }

// The cells of every column record not read yet, read side by side on several threads for large files. Only the
// records are read, and the columns they become are made afterwards in file order, so whatever a column's addition
// reports to the scripts sees the table exactly as a reading column by column would leave it.
void readColumnCells(const Columns& columns, std::vector<zr::tables::ColumnCells>& cells) {
  cells.resize(columns.size());
  std::vector<size_t> unread;
  size_t text = 0;
  for (size_t j = 0; j < columns.size(); ++j) {
    if (cells[j].isRead()) continue;
    unread.push_back(j);
    text += columns[j].text.size();
  }
  zr::parallelFor(unread.size(), text < kParallelText ? 1 : zr::parallelThreads(), [&](size_t i) {
    const size_t j = unread[i];
    cells[j] = zr::tables::ColumnCells(cellTypeFor(columns[j]), columns[j].text);
  });
}

// Each complete column record's text goes to the reader, whose helpers read its cells while the parse goes on.
// Records of a version that is upgraded after reading keep their texts for the upgrade, as do those that cannot
// become columns.
void readCellsBesideParse(TablesXML& parser, zr::tables::ColumnCellsReader& reader) {
  parser.setColumnListener([&parser, &reader](size_t index, Column& column) {
    if (parser.upgradesVersion() || static_cast<int32_t>(column.type) < 0) return;
    reader.add(index, cellTypeFor(column), std::move(column.text));
  });
}

// The first zero byte in [from, to), or `to`.
size_t zeroOrEnd(const char* text, size_t from, size_t to) {
  const void* zero = memchr(text + from, 0, to - from);
  return zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : to;
}

// `end` moved back past trailing white space, no further than `keep`.
size_t trimmedEnd(const char* text, size_t end, size_t keep) {
  while (end > keep && isTrailingSpace(text[end - 1])) --end;
  return end;
}

}  // namespace

IZRTableParser* ZRTable::createParser() { return new TablesXML(); }

bool ZRTable::loadText(const char* text, size_t length) {
  if (length > INT_MAX) {
    LOGE("ZRTable", "cannot read a table file of %zu bytes", length);
    return false;
  }
  auto parser = newParser();
  return parser->initWithBuffer(text, static_cast<int>(length)) && countsFitText(parser->getTable(), length) &&
         createTable(parser.get());
}

// The plaintext ends at its first zero byte and may carry trailing filler, which is trimmed.
bool ZRTable::loadTable(const utf16& path) {
  m_lastPath = path;
  auto bytes = zr::tables::readFileBytes(path.utf8());
  if (!bytes) return false;
  if (bytes->size() <= INT_MAX) return loadDeciphering(*bytes);
  std::unique_ptr<uint8_t, FreeDeleter> plain(ZRCrypto::decrypt(bytes->data(), bytes->size()));
  if (!plain) return false;
  const char* text = reinterpret_cast<const char*>(plain.get());
  return loadText(text, trimmedEnd(text, strlen(text), 0));
}

// Parses the plaintext piece by piece while the rest is still being deciphered, and reads each complete column's
// cells beside the parse. Once the whole plaintext is ready, the rest goes to the parser as its final piece: expat
// counts lines over every piece it is given but the final one. What the parser is given is the plaintext up to its
// first zero byte without its trailing white space: white space is passed on only once text follows it.
bool ZRTable::loadDeciphering(const std::string& ciphertext) {
  ZRCipherStream plain(ciphertext.data(), ciphertext.size(), ZRCrypto::getGameKey(), ZRCipherStream::Decipher);
  if (!plain.ok()) return false;
  TablesXML parser;
  if (!parser.beginReading()) return false;
  zr::tables::ColumnCellsReader reader;
  readCellsBesideParse(parser, reader);
  const char* text = reinterpret_cast<const char*>(plain.output());
  size_t end = plain.length();  // moved to the first zero byte once it is seen
  size_t ready = 0;             // bytes looked through for a zero byte
  size_t given = 0;             // bytes handed to the parser
  while (ready < end && plain.readyLength() < end) {
    size_t next = std::min(end, ready + kReadPiece);
    if (!plain.waitFor(next)) return false;
    ready = zeroOrEnd(text, ready, next);
    if (ready < next) end = ready;
    size_t upTo = trimmedEnd(text, ready, given);
    if (upTo > given && !parser.readPiece(text + given, static_cast<int>(upTo - given), false)) return false;
    given = std::max(given, upTo);
  }
  if (!plain.waitFor(end)) return false;
  const size_t last = trimmedEnd(text, zeroOrEnd(text, ready, end), given);
  if (!parser.readPiece(text + given, static_cast<int>(last - given), true) || !countsFitText(parser.getTable(), last))
    return false;
  std::vector<zr::tables::ColumnCells> cells = reader.finish(parser.getTable().columns);
  return createTable(&parser, std::move(cells));
}

bool ZRTable::loadUnecryptedTable(const utf16& path) {
  m_lastPath = path;
  auto bytes = zr::tables::readFileBytes(path.utf8());
  return bytes && loadText(bytes->c_str(), strlen(bytes->c_str()));
}

bool ZRTable::loadTableWithBuffer(const utf16& text) { return loadText(text.utf8(), strlen(text.utf8())); }

// An empty path saves to the file last loaded. False when nothing was written.
bool ZRTable::saveTable(const utf16& path, bool json) {
  const utf16& target = path.size() > 0 ? path : m_lastPath;
  auto parser = newParser();
  initTableParser(parser.get(), json);
  return parser->writeFileOut(target, json) > 0;
}

const char16_t* ZRTable::getFileStream() {
  auto parser = newParser();
  initTableParser(parser.get(), false);
  parser->getFileStream(m_textBuffer);
  return m_textBuffer.c_str();
}

const char16_t* ZRTable::getFileStreamJSON() {
  auto parser = newParser();
  initTableParser(parser.get(), true);
  parser->getFileStreamJSON(m_textBuffer);
  return m_textBuffer.c_str();
}

// The column's cells joined with commas, each escaped for the format; an empty (or single-space) cell is written
// as its type's default text.
std::string ZRTable::columnFileText(int column, bool json) const {
  const char* fallback = TableUtil::defaultUtf8Text(columnType(column));
  std::string text;
  utf16 cell;
  for (int row = 0; row < m_rowCount; ++row) {
    cell.clear();
    if (json) {
      jsonCellValue(cell, row, column);
    } else {
      xmlCellValue(cell, row, column);
    }
    std::string_view piece = cell.utf8();
    if (piece.empty() || piece == " ") piece = fallback;
    if (row > 0) text += ',';
    if (json) text += '"';
    text.append(piece);
    if (json) text += '"';
  }
  return text;
}

void ZRTable::initTableParser(IZRTableParser* parser, bool json) {
  auto escape = json ? TableUtil::jsonEscape : escapeForXml;
  Table& record = parser->getTable();
  record = Table();
  record.name = m_name;
  record.numRows = m_rowCount;
  record.numCols = columnCount();
  record.flags = m_flags;
  record.tableType = m_tableType;
  record.tableSkew = m_tableSkew;
  for (int row = 0; row < m_rowCount; ++row) record.rows.AddRow(row, m_rowTitles[row]);
  for (int i = 0; i < columnCount(); ++i) {
    Column column;
    column.id = i;
    column.name = m_columns[i]->title();
    column.type = m_columns[i]->columnType();
    column.readonly = m_columns[i]->readOnly();
    column.text = columnFileText(i, json);
    record.columns.AddColumn(column);
  }
  escape(record.name);
  for (Row& row : record.rows) escape(row.name);
  for (Column& column : record.columns) escape(column.name);
}

// Every column record is checked before the table changes, so a file that cannot be loaded leaves it as it was.
// Operations called through the virtual table may be reported to the scripts, which may change the table
// meanwhile: the column just added is looked up again, and the build stops if the table no longer has its shape.
bool ZRTable::createTable(IZRTableParser* parser, std::vector<zr::tables::ColumnCells> cells) {
  if (!parser) return false;
  Table& record = parser->getTable();  // the parser is not used again: row names are moved out of it
  for (const Column& column : record.columns) {
    if (static_cast<int32_t>(column.type) < 0) return false;
  }
  reset();
  deleteColumns();
  m_name = record.name;
  m_flags = record.flags;
  m_tableType = record.tableType;
  m_tableSkew = record.tableSkew;
  if (utf16::compareBuffers<char16_t, char, true>(m_name.c_str(), kPurchaseTableName) == 0) {
    m_flags = kPurchaseTableFlags;
    m_tableType = kPurchaseTableType;
  } else if (m_flags == 0) {
    m_flags = kDefaultFlags;
    m_tableType = 0;
  }
  // Files list their rows in ascending order, which the hint at the end makes cheap to insert.
  for (Row& row : record.rows) m_rowTitles.insert_or_assign(m_rowTitles.end(), row.id, std::move(row.name));
  readColumnCells(record.columns, cells);
  for (size_t j = 0; j < record.columns.size(); ++j) {
    const Column& source = record.columns[j];
    const int index = static_cast<int>(j);
    if (!addColumnAtIndex(index, columnTypeMadeFor(source)) || columnCount() != index + 1) return false;
    TableColumn& column = *m_columns[index];
    column.setTitle(source.name);
    column.setReadOnly(source.readonly);
    if (!cells[j].moveInto(column)) zr::tables::readColumnText(column, source.text);
  }
  m_rowCount = std::max(record.numRows, 0);
  // The count of columns always equals the columns held: a file whose numCols differs is padded with empty Text
  // columns or cut to it, as the rest of the engine reads the count.
  if (record.numCols >= 0 && record.numCols != columnCount()) {
    LOGE("ZRTable", "table file of %s: numCols is %d but it has %d columns", m_name.utf8(), record.numCols,
         columnCount());
    setNumberOfColumns(record.numCols);
  }
  return true;
}
