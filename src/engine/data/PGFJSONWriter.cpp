/*
 * Turns element events into JSON through a yajl generator, writing to a file or to the generator's
 * own buffer. Each element becomes an object with a "_type" member; its attributes and "_text"
 * become string members, and its child elements go into a "_children" array that opens when the
 * first child starts. A stack with one state per open element records whether the object is taking
 * members, has its array open, or was refused; the attributes and children of a refused element
 * are refused as well.
 */
#include "PGFJSONWriter.h"

#include <cerrno>
#include <cstring>

#include "ZREngine.h"
#include "ZRLog.h"

namespace {

constexpr int32_t kAccepted = 1;
constexpr int32_t kRefused = 0;

// The line written for each refusal, by generator status.
const char* refusalReason(yajl_gen_status status) {
  switch (status) {
    case yajl_gen_keys_must_be_strings: return "keys must be strings";
    case yajl_max_depth_exceeded: return "max depth exceeded";
    case yajl_gen_in_error_state: return "in error state";
    case yajl_gen_generation_complete: return "complete document has been generated";
    case yajl_gen_invalid_number: return "invalid number";
    case yajl_gen_no_buf: return "no internal buffer";
    default: return "invalid string";
  }
}

yajl_gen newGenerator(bool pretty) {
  yajl_gen generator = yajl_gen_alloc(nullptr);
  if (!generator) return nullptr;
  yajl_gen_config(generator, yajl_gen_beautify, pretty ? 1 : 0);
  yajl_gen_config(generator, yajl_gen_indent_string, "\t");
  return generator;
}

}  // namespace

// On any failure nothing is left open: the file is closed again if the generator cannot be made.
std::unique_ptr<PGFJSONWriter> PGFJSONWriter::toFile(const char* path, bool pretty) {
  if (!path) return nullptr;
  FILE* file = zr_fopen(path, "wb");
  if (!file) return nullptr;
  yajl_gen generator = newGenerator(pretty);
  if (!generator) {
    fclose(file);
    return nullptr;
  }
  return std::unique_ptr<PGFJSONWriter>(new PGFJSONWriter(generator, file));
}

std::unique_ptr<PGFJSONWriter> PGFJSONWriter::toMemory(bool pretty) {
  yajl_gen generator = newGenerator(pretty);
  return generator ? std::unique_ptr<PGFJSONWriter>(new PGFJSONWriter(generator, nullptr)) : nullptr;
}

// Only a file writer installs print; a memory writer leaves the generator collecting output in its
// own buffer, which getString reads.
PGFJSONWriter::PGFJSONWriter(yajl_gen generator, FILE* file) : m_generator(generator), m_file(file) {
  if (m_file) yajl_gen_config(m_generator, yajl_gen_print_callback, &PGFJSONWriter::print, this);
}

PGFJSONWriter::~PGFJSONWriter() {
  if (m_file) fclose(m_file);
  yajl_gen_free(m_generator);
}

// A failed write is logged once, and m_writeFailed then makes every later check refuse.
void PGFJSONWriter::print(void* writer, const char* text, size_t length) {
  auto* self = static_cast<PGFJSONWriter*>(writer);
  if (fwrite(text, 1, length, self->m_file) == length || self->m_writeFailed) return;
  self->m_writeFailed = true;
  LOGE("PGFJSONWriter", "cannot write the document: %s", strerror(errno));
}

// A refusal by the generator is logged with its reason; a call the generator accepted still counts
// as refused once a file write has failed.
int32_t PGFJSONWriter::check(yajl_gen_status status) {
  if (status != yajl_gen_status_ok) {
    LOGI("%s", refusalReason(status));
    return kRefused;
  }
  return m_writeFailed ? kRefused : kAccepted;
}

int32_t PGFJSONWriter::writeString(const char* text) {
  return check(yajl_gen_string(m_generator, reinterpret_cast<const unsigned char*>(text), strlen(text)));
}

int32_t PGFJSONWriter::writeMember(const char* key, const char* value) {
  return writeString(key) ? writeString(value) : kRefused;
}

// Depth counts only the levels the generator accepted, and close undoes it the same way.
int32_t PGFJSONWriter::open(yajl_gen_status (*opener)(yajl_gen)) {
  // The generator counts a refused level as open and then writes past its state table: never let it refuse.
  if (m_depth + 1 >= YAJL_MAX_DEPTH) return check(yajl_max_depth_exceeded);
  yajl_gen_status status = opener(m_generator);
  if (status == yajl_gen_status_ok) ++m_depth;
  return check(status);
}

int32_t PGFJSONWriter::close(yajl_gen_status (*closer)(yajl_gen)) {
  yajl_gen_status status = closer(m_generator);
  if (status == yajl_gen_status_ok) --m_depth;
  return check(status);
}

void PGFJSONWriter::openChildren() {
  // With no level left for the array, no key is written for it either; the child's own open is refused.
  if (m_depth + 1 >= YAJL_MAX_DEPTH) return;
  if (writeString("_children") && open(yajl_gen_array_open)) m_states.back() = State::Children;
}

void PGFJSONWriter::closeChildren() {
  close(yajl_gen_array_close);
  m_states.back() = State::ChildrenClosed;
}

int32_t PGFJSONWriter::startDocument() {
  m_states.clear();
  return kRefused;
}

int32_t PGFJSONWriter::endDocument() { return kRefused; }

// Inside an element still taking members, the first child opens the "_children" array. Under a
// refused element the child is refused too, and it still gets a state so that endElement stays
// paired.
int32_t PGFJSONWriter::startElement(const char* name) {
  if (!name) return kRefused;
  if (currentIs(State::Members)) openChildren();
  if (currentIs(State::Refused) || !open(yajl_gen_map_open)) {
    m_states.push_back(State::Refused);
    return kRefused;
  }
  m_states.push_back(State::Members);
  return writeMember("_type", name);
}

// Closes the children array if it is open, pops the state, and closes the object unless this
// element was refused.
int32_t PGFJSONWriter::endElement() {
  if (m_states.empty()) return kRefused;
  if (currentIs(State::Children)) closeChildren();
  bool refused = currentIs(State::Refused);
  m_states.pop_back();
  return refused ? kRefused : close(yajl_gen_map_close);
}

// An attribute that comes after children closes their array first, so it lands in the object, not
// the array.
int32_t PGFJSONWriter::writeAttribute(const char* name, const char* value) {
  if (!name || !value || m_states.empty() || currentIs(State::Refused)) return kRefused;
  if (currentIs(State::Children)) closeChildren();
  return writeMember(name, value);
}

int32_t PGFJSONWriter::writeTextValue(const char* text) {
  // Written into the element's object: an open children array is closed first, as for an attribute.
  return writeAttribute("_text", text);
}

// A file writer's generator has no buffer, so this is refused and gives nullopt; otherwise the
// view points into the generator's buffer.
std::optional<std::string_view> PGFJSONWriter::getString() {
  const unsigned char* buffer = nullptr;
  size_t length = 0;
  if (!check(yajl_gen_get_buf(m_generator, &buffer, &length))) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(buffer), length);
}
