// The game-services plug-in's files: the pending-work file of the player's data folder and a bundle's achievement
// descriptions. The first byte chooses the reader (and whether the rest is the file or a recipe for one).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "PropertyListShapes.h"
#include "ZRGameCenterFiles.h"

namespace {

// What the reader accepts is written back and read again unchanged (as a relaunch does).
void checkPendingReports(const std::string& bytes) {
  static const zrfuzz::ScratchFolder folder;
  const std::string player = "G:1";
  auto reports = zrplugins::parsePendingReports(bytes, player);
  if (!reports) return;
  for (const auto& achievement : reports->achievements)
    if (!std::isfinite(achievement.percentComplete)) return;  // NaN never compares equal to itself
  folder.empty();
  const std::string path = folder.path() + "/" + zrplugins::kPendingFileName;
  zrfuzz::require(zrplugins::writePendingReports(path, player, *reports), "accepted reports can be written");
  zrfuzz::require(zrplugins::readPendingReports(path, player) == *reports, "written reports read back the same");
}

void checkAchievementDescriptions(const std::string& bytes) {
  auto descriptions = zrplugins::parseAchievementDescriptions(bytes);
  if (!descriptions) return;
  std::set<std::string> identifiers;
  for (const auto& description : *descriptions) {
    zrfuzz::require(!description.identifier.empty(), "no description has an empty identifier");
    zrfuzz::require(identifiers.insert(description.identifier).second, "no identifier is repeated");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zrfuzz::readWithFuzzingLimits();
  auto input = zrfuzz::chooseReader(data, size);
  if (!input) return 0;
  // The second bit: the rest is a recipe for a binary list (FuzzSupport.h) rather than the file; the third, a recipe
  // for a list of a costly shape (PropertyListShapes.h), in XML with the fourth.
  if (input->choice & 4)
    input->bytes = zrfuzz::generatedShape(input->bytes, input->choice & 8);
  else if (input->choice & 2)
    input->bytes = zrfuzz::generatedBinaryList(input->bytes);
  if (input->choice & 1)
    checkAchievementDescriptions(input->bytes);
  else
    checkPendingReports(input->bytes);
  return 0;
}
