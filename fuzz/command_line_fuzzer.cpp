// The player's command line: the input's zero bytes separate the arguments.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "PlayerOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The program name comes first; the word added after it gathers bytes up to the first zero and
  // each zero starts another, so "a\0\0b" gives the arguments "a", "" and "b", empty ones
  // included.
  std::vector<std::string> words{"zrplayer"};
  words.emplace_back();
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      words.emplace_back();
    else
      words.back() += static_cast<char>(data[i]);
  }
  std::vector<char*> argv;
  // Each pointer leads into a word's own storage, so words must not change from here on; the
  // trailing null ends argv as a main's does.
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::string error;
  auto options = zrplayer::parseOptions(static_cast<int>(words.size()), argv.data(), &error);
  if (!options) {
    zrfuzz::require(!error.empty(), "a usage error says why");
    return 0;
  }
  // Accepted options keep their numbers in range; a NaN fails isfinite and so fails here too.
  zrfuzz::require(std::isfinite(options->fps) && options->fps >= 1 && options->fps <= 1000, "--fps is in range");
  zrfuzz::require(!options->frames || *options->frames >= 0, "--frames is a count");
  zrfuzz::require(!options->screenshotFrame || *options->screenshotFrame >= 1, "--screenshot-frame counts from 1");
  return 0;
}
