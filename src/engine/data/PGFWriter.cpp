/*
 * Chooses the writer for a format name and a destination: XML goes to PGFXMLWriter, and both JSON
 * forms go to PGFJSONWriter, which indents only for "json-pretty".
 */
#include "PGFWriter.h"

#include <cstring>

#include "PGFJSONWriter.h"
#include "PGFXMLWriter.h"

namespace {

enum class Format { XML, JSON, PrettyJSON };

// Exact, case-sensitive match, so "JSON" or an unknown name falls back to XML.
Format formatNamed(const char* format) {
  if (format && strcmp(format, "json") == 0) return Format::JSON;
  if (format && strcmp(format, "json-pretty") == 0) return Format::PrettyJSON;
  return Format::XML;
}

}  // namespace

std::unique_ptr<PGFWriter> PGFWriter::newToFile(const char* path, const char* format) {
  Format chosen = formatNamed(format);
  if (chosen == Format::XML) return PGFXMLWriter::toFile(path);
  return PGFJSONWriter::toFile(path, chosen == Format::PrettyJSON);
}

std::unique_ptr<PGFWriter> PGFWriter::newToString(const char* format) {
  Format chosen = formatNamed(format);
  if (chosen == Format::XML) return PGFXMLWriter::toMemory();
  return PGFJSONWriter::toMemory(chosen == Format::PrettyJSON);
}
