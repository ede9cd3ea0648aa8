// Reads an XML document into nested script tables (see PGFParser) with libxml2's SAX interface. Only the five
// predefined entities resolve; nothing outside the document is ever loaded.
#pragma once

#include <libxml/parser.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "PGFParser.h"

class PGFXMLParser : public PGFParser {
 public:
  // Parses `length` bytes at `text`, which stay the caller's. `source` names the document in error lines.
  PGFXMLParser(lua_State* L, const char* text, size_t length, std::string source);
  // Parses a buffer made with malloc, which the parser frees.
  PGFXMLParser(lua_State* L, uint8_t* ownedText, size_t length, std::string source);

  bool parse() override;

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { free(p); }
  };

  // The SAX callbacks; libxml2's user data is the parser object.
  static void startElement(void* parser, const xmlChar* name, const xmlChar** attributes);
  static void endElement(void* parser, const xmlChar* name);
  static void characters(void* parser, const xmlChar* text, int length);
  static void error(void* parser, const char* format, ...) __attribute__((format(printf, 2, 3)));
  static xmlEntityPtr getEntity(void* parser, const xmlChar* name);

  // Stops the parse when the script tables cannot be built.
  void fail();

  xmlSAXHandler m_handler{};
  const char* m_text;
  size_t m_length;
  std::unique_ptr<uint8_t, FreeDeleter> m_ownedText;
  // The character data of the element being read, kept whole however many pieces it arrives in.
  std::string m_characters;
  std::string m_source;
  xmlParserCtxtPtr m_context = nullptr;
  bool m_failed = false;
};
