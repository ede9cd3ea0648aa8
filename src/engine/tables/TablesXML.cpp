// Reading table XML with expat, and the version step after a read.
#include "TablesXML.h"

#include <expat.h>

#include <cstdio>
#include <cstring>
#include <exception>

namespace {

constexpr int kRowAndColumnDepth = 3;

TablesXML* self(void* userData) { return static_cast<TablesXML*>(userData); }

void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** attributes) {
  self(userData)->startElement(name, attributes);
}

void XMLCALL onEnd(void* userData, const XML_Char*) { self(userData)->endElement(); }

void XMLCALL onCharacters(void* userData, const XML_Char* text, int length) {
  self(userData)->characterData(text, length);
}

template <class Record>
void applyAttributes(Record& record, const char** attributes) {
  for (const char** pair = attributes; pair[0] && pair[1]; pair += 2) record.SetAttr(pair[0], pair[1]);
}

}  // namespace

TablesXML::TablesXML()
    : m_tagNames{{"table", TAG_TABLE}, {"columns", TAG_COLUMNS}, {"rows", TAG_ROWS}, {"column", TAG_COLUMN},
                 {"row", TAG_ROW}} {
  m_converters.push_back(std::make_unique<ConversionFromZeroToOne>());
}

TablesXML::~TablesXML() = default;

void TablesXML::ParserDeleter::operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }

bool TablesXML::initWithBuffer(const char* buffer, int length) {
  if (!buffer) {
    fputs("Error reading the buffer", stdout);
    fflush(stdout);
    return false;
  }
  return beginReading() && readPiece(buffer, length, true);
}

bool TablesXML::beginReading() {
  m_table = Table();
  m_depth = 0;
  m_currentTag = TAG_NONE;
  m_currentTagName.clear();
  m_expat.reset(XML_ParserCreate(nullptr));
  if (!m_expat) return false;
  XML_SetUserData(m_expat.get(), this);
  XML_SetElementHandler(m_expat.get(), onStart, onEnd);
  XML_SetCharacterDataHandler(m_expat.get(), onCharacters);
  return true;
}

// Expat reads a document given in pieces exactly as it reads it whole.
bool TablesXML::readPiece(const char* text, int length, bool final) {
  if (!m_expat) return false;
  if (XML_Parse(m_expat.get(), text, length, final) == XML_STATUS_ERROR) {
    char message[255];
    snprintf(message, sizeof message, "TableParser Error: %s at line %lu\n",
             XML_ErrorString(XML_GetErrorCode(m_expat.get())),
             static_cast<unsigned long>(XML_GetCurrentLineNumber(m_expat.get())));
    puts(message);
    fflush(stdout);
    m_expat.reset();
    return false;
  }
  if (!final) return true;
  m_expat.reset();
  ConvertDataByVersion();
  return true;
}

void TablesXML::SetCurrentTag(const char* name) {
  auto found = m_tagNames.find(std::string_view(name));
  m_currentTag = found != m_tagNames.end() ? found->second : TAG_NONE;
  m_currentTagName = name;
}

// Only the table element at depth 1 and row and column elements at depth 3 (under any parent) are read.
void TablesXML::startElement(const char* name, const char** attributes) {
  ++m_depth;
  SetCurrentTag(name);
  if (m_depth == 1 && m_currentTag == TAG_TABLE) {
    applyAttributes(m_table, attributes);
  } else if (m_depth == kRowAndColumnDepth && m_currentTag == TAG_ROW) {
    m_table.rows.emplace_back();
    applyAttributes(m_table.rows.back(), attributes);
  } else if (m_depth == kRowAndColumnDepth && m_currentTag == TAG_COLUMN) {
    if (m_columnListener && !m_table.columns.empty()) m_columnListener(m_table.columns.size() - 1, m_table.columns.back());
    m_table.columns.emplace_back();
    applyAttributes(m_table.columns.back(), attributes);
  }
}

void TablesXML::endElement() { --m_depth; }

// Expat hands a column's text over in pieces (and has already replaced its entity and character references).
void TablesXML::characterData(const char* text, int length) {
  if (m_depth != kRowAndColumnDepth || m_currentTag != TAG_COLUMN || m_table.columns.empty()) return;
  m_table.columns.back().text.append(text, static_cast<size_t>(length));
}

// Files of version 0 (0 ≤ version < 1) with at least one column are upgraded; a failure there is reported and the
// record is used as it stands.
void TablesXML::ConvertDataByVersion() {
  if (m_table.columns.empty() || !upgradesVersion()) return;
  try {
    m_converters.front()->convert(m_table);
  } catch (const std::exception&) {
    puts("Error converting file!");
    fflush(stdout);
  }
}
