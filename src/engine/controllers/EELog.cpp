/*
 * Builds the singleton's four streams and, for each level, picks one and writes the level's prefix
 * only when that stream has an output.
 */
#include "EELog.h"

#include <iostream>

namespace padwick {

EEAssertStream::EEAssertStream() : EEStream(&std::cerr) {}

EELog::EELog() : m_info(&std::cout), m_warning(&std::cout) {}

EELog& EELog::GetInstance() {
  static EELog* instance = new EELog;
  return *instance;
}

// Level 4 is INFO under another name; levels past it have no stream and write nothing.
EEStream& EELog::streamFor(EELogLevels level) {
  switch (level) {
    case EE_INFO:
    case EE_LOG:
      return m_info;
    case EE_WARNING:
      return m_warning;
    case EE_ERROR:
      return m_error;
    default:
      return m_debug;
  }
}

void EELog::PrependLevelInformation(EELogLevels level) {
  static const char* const kPrefixes[] = {"INFO:", "WARNNING:", "ERROR:", "DEBUG:"};
  // Only levels 0 to 3 index the prefix table, and EE_LOG arrives here already turned into EE_INFO
  // by GetLogLevel.
  if (level < EE_INFO || level > EE_DEBUG) return;
  EEStream& stream = streamFor(level);
  // The DEBUG stream has no output, so DEBUG lines get no prefix.
  if (stream.hasOutput()) stream << kPrefixes[level];
}

EEStream& EELog::GetLogLevel(EELogLevels level) {
  PrependLevelInformation(level == EE_LOG ? EE_INFO : level);
  return streamFor(level);
}

}  // namespace padwick
