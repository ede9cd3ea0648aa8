// Property lists of the shapes that cost a reader its time, memory or stack, or the player the XML it writes back,
// made from a short recipe so that a fuzzer's mutations reach them: one object under many references, shared
// subtrees, another name for an object, deep nesting, dictionaries nesting a repeated key, dictionaries whose keys
// share libplist's hash, long texts full of entities, and the leaves written longer than they are read (UIDs,
// dates, numbers). The harnesses read them with limits far below the player's, so that a short recipe crosses each.
#pragma once

#include <cstddef>
#include <string>

#include "ZRPropertyListCheck.h"

namespace zrfuzz {

// The key `index` of `pairs` pairs of characters, `one` or `other` by the index's bits: libplist's hash (djb2,
// times 33 plus each byte as a signed char) gives "Ab" and "BA" (or "B\xff" and "A ") the same value, so every
// such key of a length shares it.
inline std::string hashSharingKey(size_t index, int pairs, const char* one = "Ab", const char* other = "BA") {
  std::string key;
  for (int pair = 0; pair < pairs; ++pair) key += (index >> pair & 1) ? one : other;
  return key;
}

// The list a recipe makes, binary or XML, with a dictionary at its top whose key "k" holds the last value made.
// The recipe is a run of steps, each a kind byte and its arguments; each makes a value from those made before it:
//   0 text: a two-byte count (up to 1,024), then two bytes repeated to that length (in XML, '<', '>' and '&' as
//     entities)
//   1 data: a two-byte count (up to 1,024), then the byte repeated
//   2 leaf: a byte; by its bits 1 to 3, a boolean (0 or more than 4; true when the byte is odd), a UID (1; of the
//     byte's top three bits), a date (2), an integer (3) or a real (4), each of eight more bytes
//   3 array of the last n values made (n: a byte, below 16)
//   4 array of n references to the last value (n: two bytes)
//   5 dictionary of the last n values (n: a byte, below 16), each key chosen by a byte among a few (so keys repeat)
//   6 the last value inside n arrays, one in the other (n: two bytes)
//   7 the last value inside n dictionaries, each giving "k" twice: false, then the one inside (n: two bytes)
//   8 array of n other names for the last value (each an offset-table entry of its own; in XML, the value again)
//     (n: two bytes)
//   9 dictionary of n keys that share libplist's hash, each giving the last value, or (when the byte after n is
//     odd) of n keys of their own, then the last of them given again n times (n: two bytes)
// An XML list is written out in full, up to 64 KiB: shared values are copied where each is referred to. A recipe
// makes at most 512 values and 512 members of arrays and dictionaries.
std::string generatedShape(const std::string& recipe, bool xml);

// The limits the property-list harnesses read with: a hundredth of the player's constants or less, an eighth of its
// allowance for each byte of a file or less, and a depth of 16, so that a list of a few hundred bytes crosses any
// and a list accepted is small. Set before their first input, by each (once).
zrplatform::PropertyListLimits fuzzingLimits();
void readWithFuzzingLimits();

}  // namespace zrfuzz
