// Opening an image file by screen: the "@3x", "@2x" and plain forms of its name, best first.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// The names tried for `path`, in order, from the variant table's `startIndex` (0 plain, 1 "@2x", 2 "@3x") down to
// the plain name. The variant text goes before the last "." at index 1 or later; a path without one has only
// itself.
std::vector<std::string> SGImageVariantNames(const std::string& path, int startIndex);

// The start index for the main screen: 0 without variants, else 2 on a "@3x" screen, 1 on a "@2x" screen, 0.
int SGImageVariantStartIndex(bool useVariants);

// Opens ("rb") the first variant of `path` that exists, or returns null.
FILE* SGOpenImageVariant(const std::string& path, bool useVariants);
