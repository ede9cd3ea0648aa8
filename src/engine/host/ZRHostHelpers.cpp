/*
 * Implements the clock, system-log and path helpers over the date module, syslog and plain string
 * work. The log goes through a replaceable function pointer.
 */
#include "ZRHostHelpers.h"

#include <syslog.h>

#include <cstdlib>
#include <cstring>

#include "ZRDate.h"

namespace {

// The text is passed as the argument of "%s", so percent signs in it are written literally.
void writeSystemLog(const char* text) { syslog(LOG_NOTICE, "%s", text); }

}  // namespace

void (*g_zrSystemLog)(const char* text) = writeSystemLog;

extern "C" double ZRGetSystemTime(void) { return ZRDate::getTimeAsFloat(); }

extern "C" void ZRGetClockTime(uint32_t components[7]) {
  if (!components) return;
  ZRClockComponents clock{};
  ZRDate::getClockTimeComponent(&clock);
  const uint32_t values[7] = {clock.year, clock.month,  clock.day,        clock.hour,
                              clock.minute, clock.second, clock.millisecond};
  memcpy(components, values, sizeof values);
}

extern "C" void ZRLogDebugStatement(const char* text) {
  if (text) g_zrSystemLog(text);
}

std::string ZRJoinPath(const std::string& directory, const std::string& file) {
  // Example: "a//" and "b/" join as "a///b/", collapse to "a/b/", and lose the trailing separator
  // to give "a/b".
  std::string joined = directory.empty() ? file : directory + "/" + file;
  std::string path;
  path.reserve(joined.size());
  for (char c : joined)
    if (c != '/' || path.empty() || path.back() != '/') path += c;
  if (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

extern "C" char* ZRPathForFile(const char* file, const char* directory) {
  if (!directory) return nullptr;
  return strdup(file ? ZRJoinPath(directory, file).c_str() : directory);
}
