// `IZRTableParser`: the table file reader and writer, between a file's text and the parse record.
#pragma once

#include <cstdint>

#include "TableRecords.h"
#include "utf16.h"

class IZRTableParser {
 public:
  virtual ~IZRTableParser() = default;
  // Reads table XML into the record; false (with a message on standard output) when it does not parse.
  virtual bool initWithBuffer(const char* buffer, int length) = 0;
  // The record as table XML.
  virtual void getFileStream(utf16& out) const = 0;
  // The record as the table's JSON form.
  virtual void getFileStreamJSON(utf16& out) const = 0;
  // Writes the record to the file as XML or JSON; the number of bytes written, or 0 when nothing was saved.
  virtual int64_t writeFileOut(const utf16& path, bool json) = 0;
  virtual Table& getTable() = 0;
};
