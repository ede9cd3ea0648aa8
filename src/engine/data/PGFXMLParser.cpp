#include "PGFXMLParser.h"

#include <libxml/parserInternals.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "PGFEventBatch.h"
#include "PGFEventQueue.h"
#include "ZRLog.h"

namespace {

// A batch is handed over once it holds this much: large enough that the hand-overs cost nothing next to the
// events, small enough that the builder starts soon after the parse.
constexpr size_t kBatchBytes = size_t(64) << 10;
// Batches the parsing thread may have waiting before it waits for the builder.
constexpr size_t kBatchesInFlight = 16;

// A memory parser context that runs our handler with our parser as its user data. libxml2's own handler, which
// the context owns, is put back before the context is freed, with the document the SAX mode keeps declarations in.
// The options leave nothing to the libxml2 defaults of the thread that makes it (xmlCtxtUseOptions sets the
// blanks, pedantic and recovery modes too), so it parses alike on any thread.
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

// The parsing thread, when there is one. It is joined on every way out, a script error unwinding through the
// builder included; cancelling the queue first frees a parse that waits for room.
class ParsingThread {
 public:
  explicit ParsingThread(PGFEventQueue& queue) : m_queue(queue) {}
  ~ParsingThread() {
    if (!m_thread.joinable()) return;
    m_queue.cancel();
    m_thread.join();
  }
  ParsingThread(const ParsingThread&) = delete;
  ParsingThread& operator=(const ParsingThread&) = delete;

  // False when no thread could be started.
  template <class Work>
  bool start(Work work) {
    try {
      m_thread = std::thread(std::move(work));
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }
  void join() {
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  PGFEventQueue& m_queue;
  std::thread m_thread;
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
  PGFEventQueue queue(kBatchesInFlight);
  m_queue = &queue;
  ParsingThread thread(queue);
  if (m_length < kThreadedLength || !thread.start([this] { produce(); })) {
    queue.removeLimit();  // every batch waits until the whole document is parsed
    produce();
  }
  bool built = build(queue);
  thread.join();
  m_queue = nullptr;
  return m_wellFormed && built && !m_outOfMemory;
}

void PGFXMLParser::produce() {
  try {
    // Made here, so that copying the text into the context is part of the parse's own time.
    SAXSession session(m_text, m_length, &m_handler, this);
    if (session.context()) {
      m_context = session.context();
      m_batch.reserve(kBatchBytes + kBatchBytes / 4);
      xmlParseDocument(m_context);
      m_wellFormed = m_context->wellFormed != 0;
      m_context = nullptr;
      if (!m_batch.empty()) m_queue->push(std::move(m_batch));
    }
  } catch (const std::bad_alloc&) {
    m_outOfMemory = true;
  }
  m_queue->finish();  // always, or the builder would wait for ever
}

void PGFXMLParser::handOverFullBatch() {
  if (m_batch.size() < kBatchBytes) return;
  m_queue->push(std::move(m_batch));
  m_batch = m_queue->spare();
  m_batch.reserve(kBatchBytes + kBatchBytes / 4);
}

template <class Record>
void PGFXMLParser::record(Record write) {
  if (m_queue->cancelled() || m_outOfMemory) return xmlStopParser(m_context);
  try {
    write();
    handOverFullBatch();
  } catch (const std::bad_alloc&) {
    // No exception may unwind through libxml2: the parse stops and the load fails.
    m_outOfMemory = true;
    xmlStopParser(m_context);
  }
}

void PGFXMLParser::startElement(void* parser, const xmlChar* name, const xmlChar** attributes) {
  PGFXMLParser* p = self(parser);
  p->record([p, name, attributes] {
    p->m_characters.clear();
    uint32_t count = 0;
    while (attributes && attributes[2 * count] && attributes[2 * count + 1]) ++count;
    std::string& batch = p->m_batch;
    pgfevents::appendKind(batch, pgfevents::Start);
    pgfevents::appendText(batch, reinterpret_cast<const char*>(name));
    pgfevents::appendCount(batch, count);
    for (uint32_t i = 0; i < 2 * count; i += 2) {
      pgfevents::appendText(batch, reinterpret_cast<const char*>(attributes[i]));
      const char* value = reinterpret_cast<const char*>(attributes[i + 1]);
      pgfevents::appendText(batch, decodeAttributeValue(value, p->m_scratch));
    }
  });
}

void PGFXMLParser::endElement(void* parser, const xmlChar*) {
  PGFXMLParser* p = self(parser);
  p->record([p] {
    pgfevents::appendKind(p->m_batch, pgfevents::End);
    pgfevents::appendText(p->m_batch, p->m_characters);
    p->m_characters.clear();
  });
}

void PGFXMLParser::characters(void* parser, const xmlChar* text, int length) {
  PGFXMLParser* p = self(parser);
  if (length <= 0) return;
  p->record([p, text, length] { p->m_characters.append(reinterpret_cast<const char*>(text), size_t(length)); });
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
  PGFXMLParser* p = self(parser);
  p->record([p, &message] {
    while (!message.empty() && message.back() == '\n') message.pop_back();  // one line per error
    pgfevents::appendKind(p->m_batch, pgfevents::Error);
    pgfevents::appendText(p->m_batch, message);
  });
}

xmlEntityPtr PGFXMLParser::getEntity(void*, const xmlChar* name) { return xmlGetPredefinedEntity(name); }

bool PGFXMLParser::build(PGFEventQueue& queue) {
  std::string batch;
  while (queue.pop(batch)) {
    if (!buildFrom(batch)) {
      queue.cancel();
      return false;
    }
    queue.recycle(std::move(batch));
  }
  return true;
}

bool PGFXMLParser::buildFrom(std::string_view batch) {
  for (pgfevents::Reader events(batch); !events.atEnd();) {
    switch (events.kind()) {
      case pgfevents::Start: {
        std::string_view name = events.text();
        uint32_t count = events.count();
        if (!pushElement(name, int(count))) return false;
        for (; count > 0; --count) {
          std::string_view attribute = events.text();
          setDecodedAttribute(attribute, events.text());
        }
        break;
      }
      case pgfevents::End: {
        std::string_view text = events.text();
        if (!text.empty() && !hasChildren()) setTextValue(text.data(), text.size());
        popElement();
        break;
      }
      case pgfevents::Error: {
        std::string_view message = events.text();
        LOGI("Error Parsing %s %.*s", m_source.c_str(), int(message.size()), message.data());
        break;
      }
    }
  }
  return true;
}
