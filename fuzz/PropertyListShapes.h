// Property lists of the shapes that cost a reader its time, memory or stack, made from a short recipe so that a
// fuzzer's mutations reach them: one object under many references, shared subtrees, another name for an object,
// deep nesting, dictionaries nesting a repeated key, dictionaries whose keys share libplist's hash, and long texts
// full of entities.
#pragma once

#include <cstddef>
#include <string>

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
//   0 text: a two-byte count, then two bytes repeated to that length (in XML, '<', '>' and '&' as entities)
//   1 data: a two-byte count, then the byte repeated
//   2 boolean: a byte, true when odd
//   3 array of the last n values made (n: a byte, below 16)
//   4 array of n references to the last value (n: two bytes)
//   5 dictionary of the last n values (n: a byte, below 16), each key chosen by a byte among a few (so keys repeat)
//   6 the last value inside n arrays, one in the other (n: two bytes)
//   7 the last value inside n dictionaries, each giving "k" twice: false, then the one inside (n: two bytes)
//   8 array of n other names for the last value (each an offset-table entry of its own; in XML, the value again)
//     (n: two bytes)
//   9 dictionary of n keys that share libplist's hash, each giving the last value, or (when the byte after n is
//     odd) of n keys of their own, then the last of them given again n times (n: two bytes)
// An XML list is written out in full, up to 256 KiB: shared values are copied where each is referred to. A recipe
// makes at most 50,000 values and 50,000 members of arrays and dictionaries.
std::string generatedShape(const std::string& recipe, bool xml);

}  // namespace zrfuzz
