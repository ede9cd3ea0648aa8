// `TablesXML`: reads table XML with expat into the parse record and writes the record as table XML or JSON.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IZRTableParser.h"
#include "IZRTableXMLConverter.h"

struct XML_ParserStruct;

class TablesXML : public IZRTableParser {
 public:
  TablesXML();
  ~TablesXML() override;

  bool initWithBuffer(const char* buffer, int length) override;
  // The same reading done piece by piece, as the text becomes ready: beginReading, then readPiece for each piece
  // with the last one marked final. Each answers false once the text cannot be read (with the error line).
  bool beginReading();
  bool readPiece(const char* text, int length, bool final);
  void getFileStream(utf16& out) const override;
  void getFileStreamJSON(utf16& out) const override;
  int64_t writeFileOut(const utf16& path, bool json) override;
  Table& getTable() override { return m_table; }
  // Called with each column record (and its index) once it is complete, which is when the next one begins: text is
  // only ever added to the last column record. The listener may take the record's text. Kept until replaced.
  using ColumnListener = std::function<void(size_t index, Column& column)>;
  void setColumnListener(ColumnListener listener) { m_columnListener = std::move(listener); }
  // Whether the record read so far is of a version that is upgraded once the reading ends, which changes its
  // column texts. The version comes with the table element, before any column.
  bool upgradesVersion() const { return m_table.version >= 0.0 && m_table.version < 1.0; }

  // The record as table XML or JSON in UTF-8, the form files hold.
  std::string xmlText() const;
  std::string jsonText() const;

  // Element handlers, called by expat.
  void startElement(const char* name, const char** attributes);
  void endElement();
  void characterData(const char* text, int length);

 private:
  void SetCurrentTag(const char* name);
  void ConvertDataByVersion();

  struct ParserDeleter {
    void operator()(XML_ParserStruct* parser) const;
  };

  std::unique_ptr<XML_ParserStruct, ParserDeleter> m_expat;
  int m_depth = 0;
  TABLES_TAG_NAMES m_currentTag = TAG_NONE;
  std::string m_currentTagName;
  std::map<std::string, TABLES_TAG_NAMES, std::less<>> m_tagNames;  // found by element name without a copy
  Table m_table;
  std::vector<std::unique_ptr<IZRTableXMLConverter>> m_converters;
  ColumnListener m_columnListener;
};
