// The controller library's levelled logger: INFO and WARNING lines go to standard output, ERROR lines to standard
// error, DEBUG lines nowhere. Each line starts with its level's prefix ("INFO:", ...).
#pragma once

#include <ostream>

namespace padwick {

enum EELogLevels {
  EE_INFO = 0,
  EE_WARNING = 1,
  EE_ERROR = 2,
  EE_DEBUG = 3,
  EE_LOG = 4,  // a second name for INFO
};

// Writes to its output stream when it has one and drops everything otherwise.
class EEStream {
 public:
  explicit EEStream(std::ostream* out = nullptr) : m_out(out) {}
  EEStream(const EEStream&) = delete;
  virtual ~EEStream() { m_out = nullptr; }
  virtual EEStream& operator=(EEStream& other) {
    m_out = other.m_out;
    return *this;
  }
  virtual EEStream& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    if (m_out) manipulator(*m_out);
    return *this;
  }
  template <class T>
  EEStream& operator<<(const T& value) {
    if (m_out) *m_out << value;
    return *this;
  }
  bool hasOutput() const { return m_out != nullptr; }

 protected:
  std::ostream* m_out;
};

// The ERROR level's stream, on standard error.
class EEAssertStream : public EEStream {
 public:
  EEAssertStream();
};

// The DEBUG level's stream: it has no output stream.
class EENullStream : public EEStream {};

class EELog {
 public:
  // Made on first use and never freed, so it serves static constructors and destructors alike.
  static EELog& GetInstance();

  // Writes the level's prefix and returns the level's stream to write the rest of the line on.
  EEStream& GetLogLevel(EELogLevels level);
  void PrependLevelInformation(EELogLevels level);

 private:
  EELog();
  EEStream& streamFor(EELogLevels level);

  EEStream m_info;
  EEStream m_warning;
  EEAssertStream m_error;
  EENullStream m_debug;
};

}  // namespace padwick
