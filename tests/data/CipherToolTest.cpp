// The zrcipher tool: round trips under a bundle's key, its failures, and the demo's enciphered project.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "TestSupport.h"
#include "ZRCrypto.h"

namespace {

// Holds the tool's exit code, or -1 when popen failed or the process did not exit normally,
// together with everything it printed on both streams.
struct ToolResult {
  int status;
  std::string output;
};

ToolResult runTool(const std::string& arguments) {
  // Appending 2>&1 sends the tool's error stream into the same pipe, so the failure messages
  // checked below show up in output.
  std::string command = std::string(ZRCIPHER_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string output;
  char buffer[256];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  // pclose returns a wait status rather than the exit code, so WIFEXITED and WEXITSTATUS unpack
  // it; a tool killed by a signal gives -1.
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Single quotes keep a temporary path that holds spaces as one shell argument.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

// The result is cut to the ciphertext's length, which drops the zero byte that decrypt adds after
// the data; a failed decrypt becomes the text "(null)", so a later comparison fails rather than
// crashing.
std::string deciphered(const std::string& ciphertext, const uint8_t* key) {
  std::unique_ptr<uint8_t, decltype(&free)> plain(ZRCrypto::decrypt(ciphertext.data(), ciphertext.size(), key), free);
  return plain ? std::string(reinterpret_cast<char*>(plain.get()), ciphertext.size()) : "(null)";
}

class CipherTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user id, app id and key text written here must match the makeGameKey call below, because
    // the tool derives its key from this plist.
    bundle.write("Info.plist",
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                 "<key>ZRUserID</key><integer>31</integer>\n<key>ZRAppID</key><integer>4159</integer>\n"
                 "<key>ZRGameKeyText</key><string>tool test key</string>\n</dict>\n</plist>\n");
    // Derives the same key in-process, so the tool's ciphertext can be checked without trusting
    // the tool's own decipher.
    ZRCrypto::makeGameKey(31, 4159, "tool test key", key);
  }
  std::string path(const std::string& name) const { return quoted(files.str() + "/" + name); }

  // The key lives in bundle and the data files in files, so each test can point the tool at the
  // two separately.
  zrtest::TempDir bundle, files;
  uint8_t key[ZRCrypto::kGameKeyLength];
};

TEST_F(CipherTool, RoundTripUnderTheBundleKey) {
  const std::string plain = "<doc a=\"1\">not whole blocks</doc>";  // 34 bytes
  // The plain text is under 48 bytes, so it rounds up to three 16-byte blocks; the difference is
  // filled with spaces, which is how the tool pads.
  const std::string padded = plain + std::string(48 - plain.size(), ' ');
  files.write("plain.xml", plain);

  auto run = runTool("encipher " + quoted(bundle.str()) + " " + path("plain.xml") + " " + path("doc.bin"));
  ASSERT_EQ(run.status, 0) << run.output;
  std::string ciphertext = zrtest::readFile(files.path() / "doc.bin");
  ASSERT_EQ(ciphertext.size(), 48u);  // padded to whole blocks
  // The plain text contains "doc", so finding it in the ciphertext would mean the tool copied the
  // input instead of enciphering it.
  EXPECT_EQ(ciphertext.find("doc"), std::string::npos);
  // The player's own decipher under the key derived from the same settings reads it, spaces padding the end.
  EXPECT_EQ(deciphered(ciphertext, key), padded);

  // Deciphering keeps the padding spaces: the tool does not strip them, so the file read back
  // equals padded, not plain.
  run = runTool("decipher " + quoted(bundle.str()) + " " + path("doc.bin") + " " + path("back.xml"));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(zrtest::readFile(files.path() / "back.xml"), padded);
}

TEST_F(CipherTool, FailuresAreReported) {
  // 17 bytes is one more than a whole block, which triggers the block-length error on decipher.
  files.write("odd.bin", std::string(17, 'x'));
  files.write("plain.txt", "text");
  // An empty directory, used for the case where the tool cannot find Info.plist.
  zrtest::TempDir noPlist;
  const struct {
    std::string arguments;
    int status;
    const char* message;
  } cases[] = {
      {"", 2, "usage: zrcipher"},
      {"scramble " + quoted(bundle.str()) + " " + path("plain.txt") + " " + path("o"), 2, "usage: zrcipher"},
      {"encipher " + quoted(noPlist.str()) + " " + path("plain.txt") + " " + path("o"), 1, "no readable Info.plist"},
      {"encipher " + quoted(bundle.str()) + " " + path("missing.txt") + " " + path("o"), 1, "cannot read"},
      {"decipher " + quoted(bundle.str()) + " " + path("odd.bin") + " " + path("o"), 1,
       "not a whole number of 16-byte blocks"},
      {"encipher " + quoted(bundle.str()) + " " + path("plain.txt") + " " + path("no/such/dir/o"), 1, "cannot write"},
  };
  // Usage errors are expected to exit with 2 and runtime failures with 1; only a substring of the
  // message is required.
  for (const auto& c : cases) {
    auto run = runTool(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
  }
  // After all the cases, the output name o must not exist in files, so no failing run leaves a
  // partial output file behind.
  EXPECT_FALSE(std::filesystem::exists(files.path() / "o"));
}

// The demo ships its project enciphered; it must stay the enciphering of its plain source.
TEST(DemoProject, IsTheEncipheredSource) {
  const std::string demo = ZR_DEMO_BUNDLE;
  uint8_t demoKey[ZRCrypto::kGameKeyLength];
  // Uses the default key text where the test bundle used its own string.
  ZRCrypto::makeGameKey(1001, 42, ZRCrypto::defaultGameKeyText(), demoKey);  // the ids of its Info.plist
  std::string source = zrtest::readFile(demo + "/src/demo.gameproj.xml");
  std::string plain = deciphered(zrtest::readFile(demo + "/demo.gameproj"), demoKey);
  // The deciphered project must start with the plain source, and anything past it must be spaces
  // only; with no padding at all, find_first_not_of still returns npos.
  ASSERT_GE(plain.size(), source.size());
  EXPECT_EQ(plain.substr(0, source.size()), source);
  EXPECT_EQ(plain.find_first_not_of(' ', source.size()), std::string::npos);
}

}  // namespace
