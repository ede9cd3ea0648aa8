/*
 * Answers the host-fact queries from the process environment and the kernel. The locale parts are
 * read again from the environment on each call, while the kernel's name, release and machine come
 * from one cached uname call. Each function returns a pointer into static storage, so a caller
 * that keeps the text must copy it.
 */
#include "ZRHostFacts.h"

#include "ZRBundle.h"

#include <sys/utsname.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The locale name the user chose for messages: LC_ALL, then LC_MESSAGES, then LANG, as the C library reads them.
std::string localeName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = getenv(variable);
    if (value && *value) return value;
  }
  return "C";
}

// "de_AT.UTF-8@euro" gives language "de" and region "AT"; "C" and "POSIX" read as "en" and "US".
struct LocaleParts {
  std::string language = "en";
  std::string region = "US";
};

LocaleParts parseLocale(const std::string& name) {
  LocaleParts parts;
  // A "C." prefix, as in "C.UTF-8", also keeps the en/US defaults.
  if (name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0) return parts;
  std::string base = name.substr(0, name.find_first_of(".@"));
  size_t underscore = base.find('_');
  parts.language = base.substr(0, underscore);
  // With no underscore, as in "fr", the region is empty rather than "US".
  parts.region = underscore == std::string::npos ? std::string() : base.substr(underscore + 1);
  return parts;
}

const utsname& systemName() {
  // uname runs once per process; the zero-initialized value gives empty texts if the call fails.
  static utsname name = [] {
    utsname value{};
    uname(&value);
    return value;
  }();
  return name;
}

}  // namespace

extern "C" const char* ZRGetRegion(void) {
  // Rebuilt from the current environment on each call, so the returned pointer holds only until
  // the next call.
  static std::string region;
  region = parseLocale(localeName()).region;
  return region.c_str();
}

extern "C" const char* ZRGetLanguage(void) {
  static std::string language;
  language = parseLocale(localeName()).language;
  return language.c_str();
}

extern "C" const char* ZRGetOSName(void) { return systemName().sysname; }

extern "C" const char* ZRGetOSVersion(void) { return systemName().release; }

extern "C" const char* ZRGetDeviceModel(void) {
  static char model[2048];
  // The buffer is zeroed static storage and its last byte is never written, so the copy stays
  // terminated.
  strncpy(model, systemName().machine, sizeof model - 1);
  return model;
}

extern "C" const char* iosGetDocumentsDirectory(void) {
  static const std::string directory = zrplatform::documentsDirectory(zrplatform::mainBundleIdentifier());
  return directory.c_str();
}
