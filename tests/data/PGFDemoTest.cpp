// The demo reads its enciphered game project with pgf.loadFile and writes a summary document with a pgf writer
// into its save folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"

namespace {

TEST(PGFDemo, ReadsItsProjectAndWritesASummary) {
  zrtest::TempDir home;
  // XDG_DATA_HOME points at the temporary home so the demo's save folder lands where the test
  // reads it; 2>&1 merges error output into the captured text.
  std::string command =
      "XDG_DATA_HOME=" + home.str() + " " + ZRPLAYER_PATH + " --device 320x480@1 --frames 430 " + ZR_DEMO_BUNDLE + " 2>&1";
  FILE* player = popen(command.c_str(), "r");
  ASSERT_NE(player, nullptr);
  std::string output;
  char piece[4096];
  while (size_t n = fread(piece, 1, sizeof piece, player)) output.append(piece, n);
  // pclose returns the wait status of the shell, decoded below with WIFEXITED and WEXITSTATUS.
  int status = pclose(player);

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  EXPECT_EQ(output.find("Lua Error"), std::string::npos) << output;
  EXPECT_EQ(output.find("Error Parsing"), std::string::npos) << output;
  EXPECT_NE(output.find("demo: loaded project \"Zestrel Demo\""), std::string::npos) << output;
  EXPECT_NE(output.find("demo: screen 320x480"), std::string::npos) << output;
  // The save path is built from the temporary home and the demo bundle's folder, and the summary
  // must match byte for byte, tabs and final newline included.
  EXPECT_EQ(zrtest::readFile(home.path() / "zestrel/org.zestrel.demo/Documents/project-summary.json"),
            "{\n\t\"_type\": \"summary\",\n\t\"title\": \"Zestrel Demo\",\n\t\"size\": \"320x480\",\n"
            "\t\"_children\": [\n\t\t{\n\t\t\t\"_type\": \"scene\",\n\t\t\t\"name\": \"title\"\n\t\t}\n\t]\n}\n");
}

}  // namespace
