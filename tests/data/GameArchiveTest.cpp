// Zipped-game extraction: archives built here with good and hostile entries, extracted under a destination or
// the current directory; nothing may land outside it, failures are reported and nothing is left open.
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "ZipArchive.h"
#include "ZREngine.h"

namespace {

namespace fs = std::filesystem;

using Entries = zrtest::ZipEntries;
using zrtest::makeArchive;

// Counts this process's open descriptors by listing /proc/self/fd; the directory iterator's own
// descriptor is included, and it cancels out when two counts taken the same way are compared.
size_t openDescriptors() {
  return size_t(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Every file and folder under `root`, as paths relative to it.
std::vector<std::string> listing(const fs::path& root) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    names.push_back(fs::relative(entry.path(), root).string() + (entry.is_directory() ? "/" : ""));
  // Sorted because recursive iteration order is unspecified, which lets the result be compared
  // with a fixed expected vector.
  std::sort(names.begin(), names.end());
  return names;
}

class GameArchive : public ::testing::Test {
 protected:
  // Extracts an archive of `entries` into a fresh destination folder inside `root`; returns the status.
  int extract(const Entries& entries, bool compressed = false) {
    // The archive always sits at root/game.zip, beside dest, so every call overwrites the same
    // file and a listing of root sees it as the one expected extra entry.
    std::string archive = root.str() + "/game.zip";
    makeArchive(archive, entries, compressed);
    // The returned status is a minizip UNZ_* code, which is why tests compare it with UNZ_OK and
    // UNZ_CRCERROR.
    return ZR_ExtractGameAtPathTo(archive.c_str(), destination.c_str());
  }
  std::string read(const std::string& relative) const { return zrtest::readFile(fs::path(destination) / relative); }

  zrtest::LogCapture log;
  zrtest::TempDir root;
  // Declared after root so that root is already constructed when this initializer calls
  // root.str(); swapping the two fields would read an unbuilt TempDir. The folder itself is not
  // created here, so a test can check whether extraction made it.
  std::string destination = root.str() + "/dest";
};

TEST_F(GameArchive, EntriesAreWrittenWithTheirFolders) {
  const struct {
    Entries entries;
    std::vector<std::string> files;  // expected listing of the destination
  } cases[] = {
      {{{"dir/", ""}, {"dir/a.txt", "alpha"}}, {"dir/", "dir/a.txt"}},
      {{{"x/y/z.txt", "deep"}}, {"x/", "x/y/", "x/y/z.txt"}},
      {{{"empty/folder/", ""}}, {"empty/", "empty/folder/"}},
      {{{"a..b.txt", "dots"}, {"..c", "dots"}, {"d/./e.txt", "dots"}}, {"..c", "a..b.txt", "d/", "d/e.txt"}},
      {{{"w\\a.txt", "backslash"}}, {"w/", "w/a.txt"}},
      {{{"top.txt", ""}}, {"top.txt"}},
  };
  // The destination is removed before each case so the listing shows only that case's entries.
  for (const auto& c : cases) {
    fs::remove_all(destination);
    EXPECT_EQ(extract(c.entries), UNZ_OK);
    EXPECT_EQ(listing(destination), c.files);
    // The structured binding copies each pair, so rewriting backslashes changes the copy and not
    // the case table; names ending in "/" are folders and have no contents to read back.
    for (auto [name, contents] : c.entries) {
      std::replace(name.begin(), name.end(), '\\', '/');
      if (name.back() != '/') EXPECT_EQ(read(name), contents) << name;
    }
  }
}

TEST_F(GameArchive, ContentsAreExactAndExistingFilesOverwritten) {
  std::string big(100000, '\0');
  // The pattern i*7 + i/251 gives varied bytes, zeros included, so a text-mode or short write
  // would differ; for example, i = 300 gives 2100 + 1 = 2101, which wraps to 53 as a char.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
  // An older, longer file already sits at dest/a.txt; if extraction did not truncate it, reading
  // it back would give "new" followed by the rest of the old text.
  root.write("dest/a.txt", "an older and much longer text that must go away entirely");
  // The compressed flag makes makeArchive store compressed entries, so the decompressing path is
  // checked on 100000 bytes.
  EXPECT_EQ(extract({{"a.txt", "new"}, {"sub/big.bin", big}, {"sub/empty.txt", ""}}, true), UNZ_OK);
  EXPECT_EQ(read("a.txt"), "new");
  EXPECT_EQ(read("sub/big.bin"), big);
  EXPECT_TRUE(fs::exists(fs::path(destination) / "sub/empty.txt"));
}

TEST_F(GameArchive, NamesThatWouldLeaveTheDestinationAreSkipped) {
  // An absolute name pointing into root but outside dest; if absolute names were honoured, this
  // file would appear in the listing of root.
  std::string outside = root.str() + "/abs.txt";
  // Ten entries, one of them good; the other nine include "a/.." and "/", which name the
  // destination itself, and backslash forms, which count as separators.
  Entries entries = {
      {"../evil.txt", "x"},     {outside, "x"},           {"a/../../evil2.txt", "x"}, {"..\\evil3.txt", "x"},
      {"w\\..\\..\\evil4.txt", "x"}, {"..", "x"},          {"../", ""},                {"good.txt", "kept"},
      {"/", ""},                {"a/..", "x"},
  };
  EXPECT_EQ(extract(entries), UNZ_OK);
  // Root is listed rather than dest so that a file written next to dest is caught as well.
  EXPECT_EQ(listing(root.path()), (std::vector<std::string>{"dest/", "dest/good.txt", "game.zip"}));
  EXPECT_EQ(read("good.txt"), "kept");
  // One warning per rejected entry: the nine hostile names give exactly nine lines.
  EXPECT_EQ(log.count("would land outside"), 9u) << log.text();
}

TEST_F(GameArchive, EmptyArchiveExtractsNothing) {
  EXPECT_EQ(extract({}), UNZ_OK);
  // With no entries, the destination folder is not even created.
  EXPECT_FALSE(fs::exists(destination));
}

TEST_F(GameArchive, DamagedEntryStopsTheExtractionAndIsReported) {
  std::string archive = root.str() + "/game.zip";
  // The archive is built uncompressed, so the marker text of the second entry appears literally in
  // the file bytes.
  makeArchive(archive, {{"first.txt", "fine"}, {"second.txt", "CORRUPT-ME-PLEASE"}, {"third.txt", "never"}});
  std::string bytes = zrtest::readFile(archive);
  size_t at = bytes.find("CORRUPT-ME-PLEASE");
  ASSERT_NE(at, std::string::npos);
  // Changing one stored byte leaves the entry's recorded CRC mismatched, so reading that entry
  // fails.
  bytes[at] = 'X';
  root.write("game.zip", bytes);

  // Extraction is called directly because extract() would build a fresh, undamaged archive.
  EXPECT_EQ(ZR_ExtractGameAtPathTo(archive.c_str(), destination.c_str()), UNZ_CRCERROR);
  // The first entry is written and the third never is, so extraction stops at the damaged entry
  // rather than skipping it.
  EXPECT_EQ(listing(destination), (std::vector<std::string>{"first.txt"}));
  EXPECT_TRUE(log.contains("second.txt")) << log.text();
}

TEST_F(GameArchive, UnreadableArchivesAreReportedAndNothingStaysOpen) {
  // The count is taken before any file is made, so every descriptor the calls below leave open
  // shows up as a difference.
  size_t before = openDescriptors();
  std::string garbage = root.write("garbage.zip", std::string(4096, 'z'));
  const struct {
    std::string archive;
    std::string destination;
  } cases[] = {
      {root.str() + "/missing.zip", destination},
      {garbage, destination},
      {root.str(), destination},
  };
  for (const auto& c : cases) EXPECT_NE(ZR_ExtractGameAtPathTo(c.archive.c_str(), c.destination.c_str()), UNZ_OK);
  EXPECT_NE(ZR_ExtractGameAtPathTo(nullptr, destination.c_str()), UNZ_OK);
  EXPECT_NE(ZR_ExtractGameAtPathTo(garbage.c_str(), nullptr), UNZ_OK);
  EXPECT_NE(ZR_ExtractGameAtPath(nullptr), UNZ_OK);
  // Twenty good extractions, so a descriptor leaked on each success makes the final count differ
  // by at least twenty.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(extract({{"a.txt", "x"}, {"d/b.txt", "y"}}), UNZ_OK);
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(GameArchive, LongNamesAreNeverCut) {
  // Each component is 120 characters and the whole path is 366, so a buffer that cuts names
  // shorter than that would lose part of the path.
  std::string longPath = std::string(120, 'p') + "/" + std::string(120, 'q') + "/" + std::string(120, 'r') + ".txt";
  EXPECT_EQ(extract({{longPath, "long"}}), UNZ_OK);
  EXPECT_EQ(read(longPath), "long");

  fs::remove_all(destination);
  std::string tooLong(300, 'n');  // longer than any one file name may be
  EXPECT_NE(extract({{tooLong, "x"}, {"after.txt", "x"}}), UNZ_OK);
  // Passes when dest was never made or is empty, so "after.txt", which follows the failing entry,
  // must not be written.
  EXPECT_FALSE(fs::exists(destination) && !listing(destination).empty());
}

TEST_F(GameArchive, WithoutDestinationTheCurrentDirectoryReceivesTheFiles) {
  std::string archive = root.str() + "/game.zip";
  makeArchive(archive, {{"dir/", ""}, {"dir/a.txt", "here"}});
  zrtest::TempDir work;
  fs::path cwd = fs::current_path();
  // The process working directory is changed for the call and restored straight after it, before
  // any check, so no later code runs inside work.
  fs::current_path(work.path());
  int status = ZR_ExtractGameAtPath(archive.c_str());
  fs::current_path(cwd);
  EXPECT_EQ(status, UNZ_OK);
  EXPECT_EQ(zrtest::readFile(work.path() / "dir/a.txt"), "here");
}

}  // namespace
