// A property list's bytes checked before libplist reads them, so that no file can take the reader down or hold it
// for long: libplist copies an object once for every reference to it, reads binary lists and writes, copies and
// frees every tree recursively, keeps a dictionary key holding a zero byte (and then aborts on it), keeps every copy
// of a key a binary dictionary repeats, and places dictionary keys (and unescapes XML texts) in steps that can grow
// with the square of their number.
#pragma once

#include <cstdint>
#include <string>

namespace zrplatform {

// The tree a list becomes once read. An XML list holds no references, so its nodes and bytes grow with the file
// alone and are not counted.
struct PropertyListShape {
  uint64_t nodes = 0;  // every reference to an object is a node of its own, as is each dictionary key
  uint64_t bytes = 0;  // the texts and data those nodes copy, counted as the file holds them
  // Arrays and dictionaries nested: a top dictionary of texts is 1. Of all the reader builds, so in XML a value
  // that a key given again replaces counts too.
  uint64_t depth = 0;
  // The steps libplist takes to place dictionary keys (ZRDictionarySteps.h) as it reads an XML list, or a binary
  // list written as XML (as a changed file is written).
  uint64_t steps = 0;
};

// Far above any list the player reads (an Info.plist nests some five levels and holds a few hundred nodes and
// keys), and low enough that a tree, its copies and its XML stay a small multiple of the file, its recursion
// shallow and its reading about as quick as a read of the file.
struct PropertyListLimits {
  uint64_t nodes = uint64_t{1} << 20;
  uint64_t bytes = uint64_t{32} << 20;  // or twice the file, when that is more
  uint64_t depth = 128;
  uint64_t steps = uint64_t{1} << 26;  // or 32 a byte of the file, when that is more

  static PropertyListLimits forFileOf(size_t size);
};

enum class PropertyListRefusal {
  kNone,
  kMalformed,     // a binary list whose tables cannot be followed, or whose references form a cycle
  kZeroInKey,     // a dictionary key holding a zero byte
  kTooManyNodes,  // a tree of more nodes than the limit
  kTooManyBytes,  // a tree copying more bytes of texts and data than the limit
  kTooDeep,       // arrays and dictionaries nested deeper than the limit
  kTooManySteps,  // dictionary keys that would take more steps to place than the limit
};

struct CheckedPropertyList {
  PropertyListRefusal refusal = PropertyListRefusal::kNone;
  // The whole tree's, or, for a refused list, the count that passed its limit (the nodes of the references
  // followed so far, the depth of the path that went too deep, the steps so far).
  PropertyListShape shape;
  // The list to read in place of the bytes, when they are written again: a binary list whose dictionaries give a
  // key more than once, with each key once, at its first place with its last value (as libplist's XML reader keeps
  // it); an XML list whose long texts are full of entities, with those texts cut into short parts. Empty when the
  // bytes are read as they are.
  std::string rewritten;
};

// Bytes that begin "bplist00" are checked as a binary list, any others as XML, as libplist tells them apart.
CheckedPropertyList checkPropertyList(const std::string& bytes, const PropertyListLimits& limits);
CheckedPropertyList checkPropertyList(const std::string& bytes);

// Why a list was refused, for a message ("its arrays and dictionaries nest deeper than 128 levels").
std::string describeRefusal(const CheckedPropertyList& checked, const PropertyListLimits& limits);

}  // namespace zrplatform
