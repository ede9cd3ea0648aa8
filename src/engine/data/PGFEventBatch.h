// Element events packed into one byte buffer, so that a parse on one thread can hand them to the thread that builds
// the script tables in few large pieces. Each record is a one-byte kind followed by its fields; a text field is its
// 32-bit length and its bytes, a count is a 32-bit number.
//   Start:  name, attribute count, then name and value of each attribute (values decoded, as they are stored)
//   End:    the element's character data (empty when there was none)
//   Error:  one error line's message
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace pgfevents {

enum Kind : char { Start = 'S', End = 'E', Error = 'R' };

inline void appendKind(std::string& batch, Kind kind) { batch.push_back(kind); }

inline void appendCount(std::string& batch, uint32_t count) {
  char bytes[sizeof count];
  memcpy(bytes, &count, sizeof count);
  batch.append(bytes, sizeof bytes);
}

inline void appendText(std::string& batch, std::string_view text) {
  appendCount(batch, uint32_t(text.size()));
  batch.append(text);
}

// Reads the records of one batch front to back; the batch must stay alive and unchanged meanwhile.
class Reader {
 public:
  explicit Reader(std::string_view batch) : m_at(batch.data()), m_end(batch.data() + batch.size()) {}

  bool atEnd() const { return m_at == m_end; }
  Kind kind() { return Kind(*m_at++); }
  uint32_t count() {
    uint32_t value;
    memcpy(&value, m_at, sizeof value);
    m_at += sizeof value;
    return value;
  }
  std::string_view text() {
    uint32_t length = count();
    std::string_view value(m_at, length);
    m_at += length;
    return value;
  }

 private:
  const char* m_at;
  const char* m_end;
};

}  // namespace pgfevents
