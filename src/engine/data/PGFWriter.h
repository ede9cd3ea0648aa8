// Stream-style document writers: elements opened and closed one at a time, with attributes and text, written
// as XML or JSON to a file or to memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

class PGFWriter {
 public:
  virtual ~PGFWriter() = default;

  // Each operation returns the writer's status: for XML the number of bytes libxml2 wrote out or -1 on error;
  // for JSON 1 when the generator accepted the call and 0 when it refused it. A null text is refused.
  virtual int32_t startDocument() = 0;
  virtual int32_t endDocument() = 0;
  virtual int32_t startElement(const char* name) = 0;
  virtual int32_t endElement() = 0;
  virtual int32_t writeAttribute(const char* name, const char* value) = 0;
  virtual int32_t writeTextValue(const char* text) = 0;
  // The document written so far by an in-memory writer; nothing for a file writer.
  virtual std::optional<std::string_view> getString() = 0;

  // "json" selects compact JSON, "json-pretty" indented JSON, anything else (null included) XML. Null when the
  // file cannot be opened or created, or the writer cannot be made.
  static std::unique_ptr<PGFWriter> newToFile(const char* path, const char* format);
  static std::unique_ptr<PGFWriter> newToString(const char* format);
};
