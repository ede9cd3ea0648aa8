// Upgrading version-0 column texts: comma-separated fields, double-quoted when they hold a comma or a line break.
#include <limits>
#include <sstream>

#include "IZRTableXMLConverter.h"
#include "TableUtil.h"

namespace {

bool holdsLineBreak(const std::string& token) { return token.find_first_of("\r\n") != std::string::npos; }

// A field quoted because of a line break loses its quotes; one quoted because of a comma was cut at that comma
// by the split, so the rest of it, up to the closing quote, is read back and the separator after it skipped.
void unquote(std::string& token, std::istream& stream) {
  if (holdsLineBreak(token)) {
    token.erase(0, 1);
    if (!token.empty() && token.back() == '"') token.pop_back();
    return;
  }
  std::string rest;
  std::getline(stream, rest, '"');
  token.append(",").append(rest).erase(0, 1);
  stream.ignore(std::numeric_limits<std::streamsize>::max(), ',');
}

}  // namespace

void ConversionFromZeroToOne::grabTokens(const std::string& text, ColumnType type) {
  m_tokens.clear();
  std::istringstream stream(text);
  std::string token;
  while (std::getline(stream, token, ',')) {
    if (!token.empty() && token[0] == '"') unquote(token, stream);
    if (token.empty() || token == " ") token = TableUtil::defaultUtf8Text(type);
    m_tokens.push_back(token);
  }
}

// The cells were read from the file already (entities replaced), so the cell text needs only the escapes that the
// column text reader undoes: the backslash itself first, then the separator and the line breaks.
void ConversionFromZeroToOne::convertTokens(std::string& text) const {
  static const struct {
    char c;
    const char* escaped;
  } kEscapes[] = {{'\\', "\\\\"}, {',', "\\,"}, {'\n', "\\n"}, {'\r', "\\r"}};
  text.clear();
  for (size_t i = 0; i < m_tokens.size(); ++i) {
    if (i > 0) text += ',';
    for (char c : m_tokens[i]) {
      const char* escaped = nullptr;
      for (const auto& escape : kEscapes) {
        if (c == escape.c) escaped = escape.escaped;
      }
      if (escaped) {
        text += escaped;
      } else {
        text += c;
      }
    }
  }
}

void ConversionFromZeroToOne::convert(Table& table) {
  for (Column& column : table.columns) {
    grabTokens(column.text, column.type);
    convertTokens(column.text);
  }
}
