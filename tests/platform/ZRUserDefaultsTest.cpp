// User defaults: typed values that survive a new process (even a killed one), a corrupt file read as empty and
// set aside by the next change, what was read written back as it was, writes that failed made good by synchronize,
// and changes from two threads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "BinaryPropertyList.h"
#include "PropertyListShapes.h"
#include "TestSupport.h"
#include "ZRPropertyListCheck.h"
#include "ZRUserDefaults.h"

namespace {

using zrplatform::UserDefaults;

TEST(ZRUserDefaults, ValuesOfEveryTypeSurviveANewInstance) {
  zrtest::TempDir dir;
  const std::string path = dir.str() + "/config/app/defaults.plist";
  {
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.string("name"));
    defaults.setString("name", "Zoë \"quoted\" <b>");
    defaults.setInteger("count", -42);
    defaults.setInteger("big", INT64_MAX);
    defaults.setBoolean("firstLaunch", true);
    defaults.setReal("ratio", 0.125);
    defaults.setString("gone", "x");
    defaults.remove("gone");
  }
  UserDefaults again(path);
  EXPECT_EQ(again.string("name"), "Zoë \"quoted\" <b>");
  EXPECT_EQ(again.integer("count"), -42);
  EXPECT_EQ(again.integer("big"), INT64_MAX);
  EXPECT_EQ(again.boolean("firstLaunch"), true);
  EXPECT_EQ(again.real("ratio"), 0.125);
  EXPECT_FALSE(again.string("gone"));
  EXPECT_FALSE(again.boolean("missing"));
  EXPECT_TRUE(again.synchronize());
}

TEST(ZRUserDefaults, AValueSetIsKeptByAProcessKilledRightAfter) {
  zrtest::TempDir dir;
  const std::string path = dir.str() + "/defaults.plist";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    UserDefaults defaults(path);
    defaults.setString("_tallyra_install_id", "ID-1");
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(UserDefaults(path).string("_tallyra_install_id"), "ID-1");
}

// A corrupt file is never overwritten: the first change sets it aside under a name of its own, and its values
// are unknown (the opt-out of metrics among them) for the rest of the process. So is a file the reader refuses,
// such as arrays nested 20,000 deep (whose every line the writer would indent by its depth).
TEST(ZRUserDefaults, ACorruptFileReadsAsEmptyAndIsSetAsideByTheNextChange) {
  zrtest::TempDir dir;
  const std::string first = "<plist><dict><key>ZRMetricsOptOut</key>", second = "<plist><dict><key>a</key>";
  const std::string path = dir.write("defaults.plist", first);
  UserDefaults defaults(path);
  EXPECT_TRUE(defaults.unreadable());
  EXPECT_FALSE(defaults.string("a"));
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(zrtest::readFile(path), first);
  defaults.setBoolean("firstLaunch", true);
  EXPECT_TRUE(defaults.unreadable());
  EXPECT_EQ(zrtest::readFile(path + ".unreadable"), first);
  UserDefaults again(path);
  EXPECT_FALSE(again.unreadable());
  EXPECT_EQ(again.boolean("firstLaunch"), true);

  dir.write("defaults.plist", second);
  UserDefaults(path).setBoolean("firstLaunch", true);
  EXPECT_EQ(zrtest::readFile(path + ".unreadable"), first);
  EXPECT_EQ(zrtest::readFile(path + ".unreadable.2"), second);

  std::string nested = "<plist><dict><key>k</key>";
  for (int i = 0; i < 20000; ++i) nested += "<array>";
  for (int i = 0; i < 20000; ++i) nested += "</array>";
  nested += "</dict></plist>";
  dir.write("defaults.plist", nested);
  {
    UserDefaults refused(path);
    EXPECT_TRUE(refused.unreadable());
    refused.setBoolean("firstLaunch", true);
  }
  EXPECT_EQ(zrtest::readFile(path + ".unreadable.3"), nested);
  EXPECT_LT(zrtest::readFile(path).size(), 1000u);
  EXPECT_EQ(UserDefaults(path).boolean("firstLaunch"), true);
}

// What a change writes reads back as it was read: a key given twice keeps the value read, a key holding a zero
// byte makes the file unreadable, and a date the XML cannot hold is left out (the file with it set aside first).
TEST(ZRUserDefaults, AChangeWritesBackWhatWasRead) {
  zrtest::TempDir dir;
  const std::string path = dir.str() + "/defaults.plist";
  zrfuzz::BinaryPropertyList binary;
  auto optOut = binary.ascii("ZRMetricsOptOut");
  const std::string repeated = binary.bytes(binary.dictionary(
      {{optOut, binary.boolean(false)}, {optOut, binary.boolean(true)}, {binary.ascii("d"), binary.date(1e15)}}));
  dir.write("defaults.plist", repeated);
  {
    UserDefaults defaults(path);
    EXPECT_FALSE(defaults.unreadable());
    EXPECT_EQ(defaults.boolean("ZRMetricsOptOut"), true);
    defaults.setInteger("n", 1);
  }
  EXPECT_EQ(zrtest::readFile(path + ".original"), repeated);
  EXPECT_EQ(zrtest::readFile(path).find("<date"), std::string::npos) << zrtest::readFile(path);
  EXPECT_EQ(UserDefaults(path).boolean("ZRMetricsOptOut"), true);

  zrfuzz::BinaryPropertyList zeroKey;
  const std::string unreadable = zeroKey.bytes(zeroKey.dictionary(
      {{zeroKey.utf16(std::u16string(u"ZRMetricsOptOut\u0000", 16)), zeroKey.boolean(true)}}));
  dir.write("defaults.plist", unreadable);
  {
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.unreadable());
    defaults.setInteger("n", 2);
  }
  EXPECT_EQ(zrtest::readFile(path + ".unreadable"), unreadable);
  EXPECT_EQ(zrtest::readFile(path).find('\0'), std::string::npos);
}

// The limits a test reads its lists with, until it ends.
class LimitsInForce {
 public:
  explicit LimitsInForce(const zrplatform::PropertyListLimits& limits) { zrplatform::setPropertyListLimits(limits); }
  ~LimitsInForce() { zrplatform::setPropertyListLimits({}); }
};

// A list's keys are allowed steps for the bytes they take written: left out, a value takes its keys with it, and
// what remains could be refused. Such a file reads as unreadable from the start, and is set aside whole, rather than
// written back as a file the next launch would refuse. (The limits here are small, so that a small list shows it.)
TEST(ZRUserDefaults, AFileRefusedWithoutItsUnwritableValuesReadsAsUnreadable) {
  zrplatform::PropertyListLimits limits;
  limits.steps = {0, 64};
  const LimitsInForce scoped(limits);
  // A comment, so that the keys, not the file, set the allowance; a date the writer writes as the year -1.
  std::string xml = "<plist><!-- " + std::string(100000, '.') + " --><dict><key>far</key><dict>";
  for (int i = 0; i < 1000; ++i) xml += "<key>k" + std::to_string(i) + "</key><true/>";
  xml += "<key>when</key><date>0-01-00T00:00:00Z</date></dict><key>costly</key><dict>";
  for (int i = 0; i < 300; ++i) xml += "<key>" + zrfuzz::hashSharingKey(i, 12) + "</key><true/>";
  xml += "</dict></dict></plist>";
  ASSERT_EQ(zrplatform::checkPropertyList(xml).refusal, zrplatform::PropertyListRefusal::kNone);
  zrplatform::PropertyList withoutFar = zrplatform::PropertyList::parse(xml);
  ASSERT_EQ(withoutFar.removeUnwritable(), std::vector<std::string>{"far"});
  ASSERT_EQ(zrplatform::checkPropertyList(withoutFar.xml()).refusal, zrplatform::PropertyListRefusal::kTooManySteps);

  zrtest::TempDir dir;
  const std::string path = dir.write("defaults.plist", xml);
  {
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.unreadable());
    EXPECT_FALSE(defaults.boolean("costly"));
    defaults.setInteger("n", 1);
  }
  EXPECT_EQ(zrtest::readFile(path + ".unreadable"), xml);
  EXPECT_EQ(UserDefaults(path).integer("n"), 1);
}

TEST(ZRUserDefaults, AnUnchangedValueLeavesTheFileAlone) {
  zrtest::TempDir dir;
  const std::string path = dir.str() + "/defaults.plist";
  UserDefaults defaults(path);
  defaults.setString("k", "v");
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  defaults.setString("k", "v");
  defaults.remove("missing");
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);  // every write renames a new file over the old one
}

TEST(ZRUserDefaults, SynchronizeWritesWhatAFailedWriteLeftOut) {
  zrtest::TempDir dir;
  const std::string blocker = dir.write("blocked", "a file where the folder should be");
  const std::string path = blocker + "/defaults.plist";
  UserDefaults defaults(path);
  defaults.setInteger("n", 7);
  EXPECT_EQ(defaults.integer("n"), 7);
  std::string error;
  EXPECT_FALSE(defaults.synchronize(&error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  std::filesystem::remove(blocker);
  EXPECT_TRUE(defaults.synchronize());
  EXPECT_EQ(UserDefaults(path).integer("n"), 7);
}

TEST(ZRUserDefaults, ChangesFromTwoThreadsAllReachTheFile) {
  zrtest::TempDir dir;
  const std::string path = dir.str() + "/defaults.plist";
  UserDefaults defaults(path);
  auto writer = [&](const std::string& prefix) {
    for (int i = 0; i < 50; ++i) defaults.setInteger(prefix + std::to_string(i), i);
  };
  std::thread a(writer, "a"), b(writer, "b");
  a.join();
  b.join();
  UserDefaults again(path);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(again.integer("a" + std::to_string(i)), i);
    EXPECT_EQ(again.integer("b" + std::to_string(i)), i);
  }
}

}  // namespace
