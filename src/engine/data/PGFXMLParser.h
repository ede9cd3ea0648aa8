// Reads an XML document into nested script tables (see PGFParser) with libxml2's SAX interface. Only the five
// predefined entities resolve; nothing outside the document is ever loaded.
//
// The SAX callbacks only record element events into batches (PGFEventBatch.h); the calling thread builds the tables
// from them, and is the only one to touch the Lua state or write log lines. A large document is parsed on a thread
// of its own meanwhile, so parsing and table building overlap; a small one is parsed first and built after.
#pragma once

#include <libxml/parser.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "PGFParser.h"

class PGFEventQueue;

class PGFXMLParser : public PGFParser {
 public:
  // Documents from this size on are parsed on a thread of their own.
  static constexpr size_t kThreadedLength = size_t(64) << 10;

  // Parses `length` bytes at `text`, which stay the caller's. `source` names the document in error lines.
  PGFXMLParser(lua_State* L, const char* text, size_t length, std::string source);
  // Parses a buffer made with malloc, which the parser frees.
  PGFXMLParser(lua_State* L, uint8_t* ownedText, size_t length, std::string source);

  bool parse() override;

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { free(p); }
  };

  // The SAX callbacks, run by the parsing thread; libxml2's user data is the parser object.
  static void startElement(void* parser, const xmlChar* name, const xmlChar** attributes);
  static void endElement(void* parser, const xmlChar* name);
  static void characters(void* parser, const xmlChar* text, int length);
  static void error(void* parser, const char* format, ...) __attribute__((format(printf, 2, 3)));
  static xmlEntityPtr getEntity(void* parser, const xmlChar* name);

  // Parsing thread: reads the whole document into batches, then tells the queue that no more will come.
  void produce();
  // Runs `write` to record an event, unless the builder gave up or memory ran out: then the parse is stopped.
  template <class Record>
  void record(Record write);
  // Hands the batch being filled to the builder once it is large enough.
  void handOverFullBatch();

  // Calling thread: builds the tables from every batch; false (with the parse cancelled) when they cannot be built.
  bool build(PGFEventQueue& queue);
  bool buildFrom(std::string_view batch);

  xmlSAXHandler m_handler{};
  const char* m_text;
  size_t m_length;
  std::unique_ptr<uint8_t, FreeDeleter> m_ownedText;
  std::string m_source;

  PGFEventQueue* m_queue = nullptr;  // shared by both threads while the parse runs
  // Touched only by the parsing thread until it is joined.
  xmlParserCtxtPtr m_context = nullptr;
  std::string m_batch;
  // The character data of the element being read, kept whole however many pieces it arrives in.
  std::string m_characters;
  std::string m_scratch;  // attribute values being decoded, kept to reuse its storage
  bool m_wellFormed = false;
  bool m_outOfMemory = false;  // an event could not be recorded: the load fails
};
