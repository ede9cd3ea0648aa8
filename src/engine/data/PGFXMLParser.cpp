#include "PGFXMLParser.h"

#include <libxml/parserInternals.h>

#include <climits>
#include <cstdarg>
#include <cstdio>

#include "ZRLog.h"

namespace {

// A memory parser context that runs our handler with our parser as its user data. libxml2's own handler, which
// the context owns, is put back before the context is freed, with the document the SAX mode keeps declarations in.
class SAXSession {
 public:
  SAXSession(const char* text, size_t length, xmlSAXHandler* handler, void* userData)
      : m_context(xmlCreateMemoryParserCtxt(text, int(length))) {
    if (!m_context) return;
    xmlCtxtUseOptions(m_context, XML_PARSE_NONET);
    // Entities stay references (only the predefined ones resolve, through the handler) and no external subset
    // is read, whatever the process-wide libxml2 defaults say.
    m_context->replaceEntities = 0;
    m_context->loadsubset = 0;
    m_context->validate = 0;
    m_ownHandler = m_context->sax;
    m_context->sax = handler;
    m_context->userData = userData;
  }
  ~SAXSession() {
    if (!m_context) return;
    m_context->sax = m_ownHandler;
    if (m_context->myDoc) xmlFreeDoc(m_context->myDoc);
    m_context->myDoc = nullptr;
    xmlFreeParserCtxt(m_context);
  }
  SAXSession(const SAXSession&) = delete;
  SAXSession& operator=(const SAXSession&) = delete;

  xmlParserCtxtPtr context() const { return m_context; }

 private:
  xmlParserCtxtPtr m_context;
  xmlSAXHandler* m_ownHandler = nullptr;
};

PGFXMLParser* self(void* parser) { return static_cast<PGFXMLParser*>(parser); }

}  // namespace

PGFXMLParser::PGFXMLParser(lua_State* L, const char* text, size_t length, std::string source)
    : PGFParser(L), m_text(text), m_length(length), m_source(std::move(source)) {
  // SAX1 (initialized stays 0): element names arrive whole and attributes as name/value pairs.
  m_handler.getEntity = getEntity;
  m_handler.startElement = startElement;
  m_handler.endElement = endElement;
  m_handler.characters = characters;
  m_handler.error = error;
  m_handler.fatalError = error;
}

PGFXMLParser::PGFXMLParser(lua_State* L, uint8_t* ownedText, size_t length, std::string source)
    : PGFXMLParser(L, reinterpret_cast<const char*>(ownedText), length, std::move(source)) {
  m_ownedText.reset(ownedText);
}

bool PGFXMLParser::parse() {
  if (m_length == 0) return false;
  if (m_length > size_t(INT_MAX)) {
    LOGI("Error Parsing %s document of %zu bytes is too large", m_source.c_str(), m_length);
    return false;
  }
  SAXSession session(m_text, m_length, &m_handler, this);
  if (!session.context()) return false;
  m_context = session.context();
  xmlParseDocument(m_context);
  bool wellFormed = m_context->wellFormed != 0;
  m_context = nullptr;
  return wellFormed && !m_failed;
}

void PGFXMLParser::fail() {
  m_failed = true;
  if (m_context) xmlStopParser(m_context);
}

void PGFXMLParser::startElement(void* parser, const xmlChar* name, const xmlChar** attributes) {
  PGFXMLParser* p = self(parser);
  p->m_characters.clear();
  int count = 0;
  while (attributes && attributes[2 * count] && attributes[2 * count + 1]) ++count;
  if (!p->pushElement(reinterpret_cast<const char*>(name), count)) return p->fail();
  for (; count > 0; --count, attributes += 2)
    p->setAttribute(reinterpret_cast<const char*>(attributes[0]), reinterpret_cast<const char*>(attributes[1]));
}

void PGFXMLParser::endElement(void* parser, const xmlChar*) {
  PGFXMLParser* p = self(parser);
  if (!p->m_characters.empty() && !p->hasChildren()) p->setTextValue(p->m_characters.data(), p->m_characters.size());
  p->m_characters.clear();
  p->popElement();
}

void PGFXMLParser::characters(void* parser, const xmlChar* text, int length) {
  if (length > 0) self(parser)->m_characters.append(reinterpret_cast<const char*>(text), size_t(length));
}

void PGFXMLParser::error(void* parser, const char* format, ...) {
  va_list args, copy;
  va_start(args, format);
  va_copy(copy, args);
  int length = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string message(length > 0 ? size_t(length) : 0, '\0');
  if (length > 0) vsnprintf(message.data(), message.size() + 1, format, args);
  va_end(args);
  while (!message.empty() && message.back() == '\n') message.pop_back();  // one line per error
  LOGI("Error Parsing %s %s", self(parser)->m_source.c_str(), message.c_str());
}

xmlEntityPtr PGFXMLParser::getEntity(void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); }
