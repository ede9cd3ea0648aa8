// The XML document writer over libxml2's text writer.
#pragma once

#include <libxml/xmlwriter.h>

#include <cstdio>

#include "PGFWriter.h"

class PGFXMLWriter : public PGFWriter {
 public:
  // Opens the file at exactly `path` (no URI handling) for writing, truncating it.
  static std::unique_ptr<PGFXMLWriter> toFile(const char* path);
  static std::unique_ptr<PGFXMLWriter> toMemory();
  ~PGFXMLWriter() override;

  int32_t startDocument() override;
  int32_t endDocument() override;
  int32_t startElement(const char* name) override;
  int32_t endElement() override;
  int32_t writeAttribute(const char* name, const char* value) override;
  int32_t writeTextValue(const char* text) override;
  std::optional<std::string_view> getString() override;

 private:
  PGFXMLWriter(xmlTextWriterPtr writer, xmlBufferPtr buffer, FILE* file);

  xmlTextWriterPtr m_writer;
  xmlBufferPtr m_buffer;  // in-memory writers only
  FILE* m_file;           // file writers only
};
