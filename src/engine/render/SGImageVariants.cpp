/*
 * Builds the file names of an image's resolution variants and opens the first that exists; the
 * screen decides the start index, and names run from that variant down to the plain one.
 */
#include "SGImageVariants.h"

#include "SGImageProcessor.h"
#include "ZREngine.h"

namespace {
const char* const kVariants[] = {"", "@2x", "@3x"};
}

std::vector<std::string> SGImageVariantNames(const std::string& path, int startIndex) {
  size_t dot = path.rfind('.');
  // A dot at index 0, as in ".png", counts as no extension, so only the path itself is tried.
  if (dot == std::string::npos || dot == 0) return {path};
  std::vector<std::string> names;
  for (int index = startIndex; index >= 0; --index) {
    names.push_back(path.substr(0, dot) + kVariants[index] + path.substr(dot));
  }
  return names;
}

int SGImageVariantStartIndex(bool useVariants) {
  if (!useVariants) return 0;
  if (SGImageProcessor::isRetinaDisplay3X()) return 2;
  if (SGImageProcessor::isRetinaDisplay()) return 1;
  return 0;
}

FILE* SGOpenImageVariant(const std::string& path, bool useVariants) {
  for (const auto& name : SGImageVariantNames(path, SGImageVariantStartIndex(useVariants))) {
    if (FILE* file = zr_fopen(name.c_str(), "rb")) return file;
  }
  return nullptr;
}
