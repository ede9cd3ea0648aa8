// The controller library's logger: where each level's lines go and how they start.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "EELog.h"

using namespace padwick;

namespace {

// `level` is a plain int so a value outside the enum, such as 9, can be listed. Each stream has
// its own expected text.
struct LevelCase {
  const char* name;
  int level;
  const char* standardOutput;
  const char* standardError;
};

// Gives gtest the case name to print instead of a byte dump of the struct.
void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }

class LogLevels : public testing::TestWithParam<LevelCase> {};

TEST_P(LogLevels, WriteTheirPrefixOnTheirStream) {
  const LevelCase& c = GetParam();
  std::ostringstream out, err;
  // Both streams are redirected to capture what the logger writes, and they are restored before
  // the checks so failures still print.
  std::streambuf* savedOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* savedErr = std::cerr.rdbuf(err.rdbuf());
  EELog::GetInstance().GetLogLevel(static_cast<EELogLevels>(c.level)) << "value " << 7 << std::endl;
  std::cout.rdbuf(savedOut);
  std::cerr.rdbuf(savedErr);
  EXPECT_EQ(out.str(), c.standardOutput);
  EXPECT_EQ(err.str(), c.standardError);
}

// Debug and unknown levels write nothing to either stream. Errors go to standard error only.
INSTANTIATE_TEST_SUITE_P(
    EELog, LogLevels,
    testing::Values(LevelCase{"Info", EE_INFO, "INFO:value 7\n", ""},
                    LevelCase{"Warning", EE_WARNING, "WARNNING:value 7\n", ""},
                    LevelCase{"Error", EE_ERROR, "", "ERROR:value 7\n"},
                    LevelCase{"DebugIsDropped", EE_DEBUG, "", ""},
                    LevelCase{"SecondNameForInfo", EE_LOG, "INFO:value 7\n", ""},
                    LevelCase{"UnknownLevelIsDropped", 9, "", ""}),
    [](const testing::TestParamInfo<LevelCase>& info) { return info.param.name; });

}  // namespace
