/*
 * Formats log messages into a fixed buffer and writes each one as a single line, with the tag and
 * separator first. The line goes to an installed sink, or else to standard output, which is
 * flushed after each line. The sink and its context are process-wide and are swapped by
 * ZRSetLogSink.
 */
#include "ZRLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

ZRLogSink g_sink = nullptr;
void* g_sinkContext = nullptr;

constexpr size_t kMessageBuffer = 4096;
constexpr size_t kMessageLimit = 4095;  // vsnprintf size: at most 4094 characters survive

void writeLine(const char* tag, const char* separator, const char* message) {
  std::string line;
  if (tag) {
    line += tag;
    line += separator;
  }
  line += message;
  line += '\n';
  if (g_sink) {
    g_sink(line.data(), line.size(), g_sinkContext);
    return;
  }
  fwrite(line.data(), 1, line.size(), stdout);
  fflush(stdout);
}

void logFormatted(const char* tag, const char* separator, const char* format, va_list args) {
  char message[kMessageBuffer] = {};
  // A longer message is cut short, not dropped.
  vsnprintf(message, kMessageLimit, format, args);
  writeLine(tag, separator, message);
}

}  // namespace

void ZRSetLogSink(ZRLogSink sink, void* context) {
  g_sink = sink;
  g_sinkContext = context;
}

extern "C" void LOGE(const char* tag, const char* format, ...) {
  if (!tag || !format) return;
  va_list args;
  va_start(args, format);
  logFormatted(tag, " : ", format, args);
  va_end(args);
}

extern "C" void LOGD(const char* tag, const char* format, ...) {
  if (!tag || !format) return;
  va_list args;
  va_start(args, format);
  // LOGE separates with " : " and LOGD with ": ", so LOGD("ZR", "x=%d", 3) writes "ZR: x=3" and a
  // newline.
  logFormatted(tag, ": ", format, args);
  va_end(args);
}

extern "C" void LOGI(const char* format, ...) {
  // LOGI has no tag, and an empty format writes nothing, not even a newline.
  if (!format || !*format) return;
  va_list args;
  va_start(args, format);
  logFormatted(nullptr, "", format, args);
  va_end(args);
}
