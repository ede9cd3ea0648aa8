/*
 * Implements the XML writer as a thin layer over libxml2's text writer. Each operation forwards to
 * one text-writer call and returns its result, and a null argument is refused with -1 before
 * libxml2 sees it. A writer owns either a FILE* or an xmlBuffer as its target, and the destructor
 * frees the text writer before releasing that target.
 */
#include "PGFXMLWriter.h"

#include "ZREngine.h"

namespace {

// Matches the -1 the text-writer calls return on error, so callers see one failure code.
constexpr int32_t kFailed = -1;

const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

}  // namespace

std::unique_ptr<PGFXMLWriter> PGFXMLWriter::toFile(const char* path) {
  if (!path) return nullptr;
  FILE* file = zr_fopen(path, "wb");
  if (!file) return nullptr;
  // The output buffer writes to the stream but leaves closing it to us.
  xmlOutputBufferPtr output = xmlOutputBufferCreateFile(file, nullptr);
  xmlTextWriterPtr writer = output ? xmlNewTextWriter(output) : nullptr;
  // No PGFXMLWriter exists yet to release what was made, so every piece made so far is freed here
  // before returning null.
  if (!writer) {
    if (output) xmlOutputBufferClose(output);
    fclose(file);
    return nullptr;
  }
  return std::unique_ptr<PGFXMLWriter>(new PGFXMLWriter(writer, nullptr, file));
}

std::unique_ptr<PGFXMLWriter> PGFXMLWriter::toMemory() {
  xmlBufferPtr buffer = xmlBufferCreate();
  xmlTextWriterPtr writer = buffer ? xmlNewTextWriterMemory(buffer, 0) : nullptr;
  if (!writer) {
    if (buffer) xmlBufferFree(buffer);
    return nullptr;
  }
  return std::unique_ptr<PGFXMLWriter>(new PGFXMLWriter(writer, buffer, nullptr));
}

PGFXMLWriter::PGFXMLWriter(xmlTextWriterPtr writer, xmlBufferPtr buffer, FILE* file)
    : m_writer(writer), m_buffer(buffer), m_file(file) {}

PGFXMLWriter::~PGFXMLWriter() {
  xmlFreeTextWriter(m_writer);  // flushes what is pending into the buffer or the file
  // The buffer and the file are released only after the text writer, because its last flush writes
  // into them.
  if (m_buffer) xmlBufferFree(m_buffer);
  if (m_file) fclose(m_file);
}

// Null version and standalone leave those parts of the declaration to libxml2's defaults.
int32_t PGFXMLWriter::startDocument() { return xmlTextWriterStartDocument(m_writer, nullptr, "UTF-8", nullptr); }

int32_t PGFXMLWriter::endDocument() { return xmlTextWriterEndDocument(m_writer); }

int32_t PGFXMLWriter::startElement(const char* name) {
  return name ? xmlTextWriterStartElement(m_writer, xml(name)) : kFailed;
}

int32_t PGFXMLWriter::endElement() { return xmlTextWriterEndElement(m_writer); }

int32_t PGFXMLWriter::writeAttribute(const char* name, const char* value) {
  return name && value ? xmlTextWriterWriteAttribute(m_writer, xml(name), xml(value)) : kFailed;
}

int32_t PGFXMLWriter::writeTextValue(const char* text) {
  return text ? xmlTextWriterWriteString(m_writer, xml(text)) : kFailed;
}

std::optional<std::string_view> PGFXMLWriter::getString() {
  if (!m_buffer) return std::nullopt;
  // Flushes first so pending output reaches the buffer; the returned view points into that buffer
  // and lasts only until it next grows or is freed.
  xmlTextWriterFlush(m_writer);
  return std::string_view(reinterpret_cast<const char*>(xmlBufferContent(m_buffer)), size_t(xmlBufferLength(m_buffer)));
}
