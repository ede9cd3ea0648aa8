// Device facts from the Linux machine: language and region from the locale variables, the kernel's name and
// release, and the machine's hardware name.
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <cstdlib>

#include "ZRHostFacts.h"

namespace {

TEST(ZRHostFacts, LanguageAndRegionComeFromTheFirstLocaleVariableSet) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* language;
    const char* region;
  };
  // LC_ALL outranks LC_MESSAGES, which outranks LANG; an empty value counts as unset, the codeset
  // and @modifier are dropped, a bare language gives an empty region, and C, C.UTF-8, POSIX or no
  // variable at all give en and US.
  const Case cases[] = {
      {"de_AT.UTF-8", "fr_FR.UTF-8", "it_IT", "de", "AT"},
      {nullptr, "fr_CA.UTF-8@euro", "it_IT", "fr", "CA"},
      {"", "", "pt_BR", "pt", "BR"},
      {nullptr, nullptr, "ja", "ja", ""},
      {nullptr, nullptr, "C", "en", "US"},
      {nullptr, nullptr, "C.UTF-8", "en", "US"},
      {nullptr, nullptr, "POSIX", "en", "US"},
      {nullptr, nullptr, nullptr, "en", "US"},
  };
  for (const auto& c : cases) {
    const std::pair<const char*, const char*> variables[] = {
        {"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}};
    // Every case sets or clears all three variables, so nothing carries over from the case before;
    // the process environment stays changed after the test.
    for (const auto& [name, value] : variables) value ? setenv(name, value, 1) : unsetenv(name);
    std::string which = std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                        (c.lang ? c.lang : "-");
    EXPECT_STREQ(ZRGetLanguage(), c.language) << which;
    EXPECT_STREQ(ZRGetRegion(), c.region) << which;
  }
}

TEST(ZRHostFacts, SystemAndModelAreTheKernelsAndTheMachines) {
  // uname supplies the expected values: the kernel's sysname and release and the machine name.
  utsname name{};
  ASSERT_EQ(uname(&name), 0);
  EXPECT_STREQ(ZRGetOSName(), name.sysname);
  EXPECT_STREQ(ZRGetOSVersion(), name.release);
  EXPECT_STREQ(ZRGetDeviceModel(), name.machine);
}

}  // namespace
