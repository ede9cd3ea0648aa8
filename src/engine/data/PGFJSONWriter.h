// The JSON document writer over the yajl generator. An element is one object: "_type" with its name, then its
// attributes as string members in the order written, "_text" with its text, and "_children" with an array of
// its child elements' objects.
#pragma once

#include <yajl/yajl_gen.h>

#include <cstdio>
#include <vector>

#include "PGFWriter.h"

class PGFJSONWriter : public PGFWriter {
 public:
  // Opens the file at `path` for writing, truncating it.
  static std::unique_ptr<PGFJSONWriter> toFile(const char* path, bool pretty);
  static std::unique_ptr<PGFJSONWriter> toMemory(bool pretty);
  ~PGFJSONWriter() override;

  int32_t startDocument() override;
  int32_t endDocument() override;
  int32_t startElement(const char* name) override;
  int32_t endElement() override;
  int32_t writeAttribute(const char* name, const char* value) override;
  int32_t writeTextValue(const char* text) override;
  std::optional<std::string_view> getString() override;

 private:
  // Where each open element stands.
  enum class State {
    Members,         // its object is open and takes members
    Children,        // its "_children" array is open
    ChildrenClosed,  // its "_children" array has been closed
    Refused,         // the generator refused to open it: nothing of it, or of its content, is written
  };

  PGFJSONWriter(yajl_gen generator, FILE* file);
  static void print(void* writer, const char* text, size_t length);

  // 1 when the generator accepted the call; otherwise one line naming the reason, and 0.
  int32_t check(yajl_gen_status status);
  int32_t writeString(const char* text);
  int32_t writeMember(const char* key, const char* value);
  // Opens a container one level deeper, refusing it before the generator's depth limit is reached.
  int32_t open(yajl_gen_status (*opener)(yajl_gen));
  int32_t close(yajl_gen_status (*closer)(yajl_gen));
  void openChildren();
  void closeChildren();
  bool currentIs(State state) const { return !m_states.empty() && m_states.back() == state; }

  yajl_gen m_generator;
  FILE* m_file;  // file writers only
  bool m_writeFailed = false;
  size_t m_depth = 0;  // containers open in the generator
  std::vector<State> m_states;
};
