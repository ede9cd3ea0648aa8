// `TablesXML`: reads table XML with expat into the parse record and writes the record as table XML or JSON.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IZRTableParser.h"
#include "IZRTableXMLConverter.h"

class TablesXML : public IZRTableParser {
 public:
  TablesXML();
  ~TablesXML() override;

  bool initWithBuffer(const char* buffer, int length) override;
  void getFileStream(utf16& out) const override;
  void getFileStreamJSON(utf16& out) const override;
  int64_t writeFileOut(const utf16& path, bool json) override;
  Table& getTable() override { return m_table; }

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

  int m_depth = 0;
  TABLES_TAG_NAMES m_currentTag = TAG_NONE;
  std::string m_currentTagName;
  std::map<std::string, TABLES_TAG_NAMES> m_tagNames;
  Table m_table;
  std::vector<std::unique_ptr<IZRTableXMLConverter>> m_converters;
};
