// Zipped games: every entry extracted under a destination folder; nothing may be written beside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "FuzzSupport.h"
#include "ZREngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static zrfuzz::InputFile archive(".zip");
  static zrfuzz::ScratchFolder sandbox;
  namespace fs = std::filesystem;
  const fs::path destination = fs::path(sandbox.path()) / "game";
  fs::create_directory(destination);
  ZR_ExtractGameAtPathTo(archive.write(data, size).c_str(), destination.c_str());
  for (const auto& entry : fs::directory_iterator(sandbox.path()))
    zrfuzz::require(entry.path() == destination, "an entry was written outside the destination");
  sandbox.empty();
  return 0;
}
