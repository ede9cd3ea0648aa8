// A property list's bytes checked before libplist reads them, so that no file can take the reader down or hold it
// for long, and so that what the player writes back of it is read again: libplist copies an object once for every
// reference to it, reads binary lists and writes, copies and frees every tree recursively, keeps a dictionary key
// holding a zero byte (and then aborts on it), keeps every copy of a key a binary dictionary repeats, places
// dictionary keys (and unescapes XML texts) in steps that can grow with the square of their number, and writes
// every node of a tree on a line of its own, indented a tab for each level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrplatform {

// The tree a list becomes once read, and the XML the player writes of it. An XML list holds no references, so its
// nodes, the bytes they copy and the XML written of them grow with the file alone and are not counted.
struct PropertyListShape {
  uint64_t nodes = 0;  // every reference to an object is a node of its own, as is each dictionary key
  uint64_t bytes = 0;  // the texts and data those nodes copy, counted as the file holds them
  // Bytes of the XML written of the tree (a changed file is written as XML), as libplist writes it.
  uint64_t written = 0;
  // Arrays and dictionaries nested, as written: a top dictionary of texts is 1, a UID (written as a dictionary)
  // one level more than its place. Of all the reader builds, so in XML a value that a key given again replaces
  // counts too.
  uint64_t depth = 0;
  // The steps libplist takes to place dictionary keys (ZRDictionarySteps.h) as it reads an XML list, or a binary
  // list written as XML.
  uint64_t steps = 0;
  // The least the tree's dictionary keys take written: each key's text and 20 bytes for its tags and the smallest
  // value. A function of the tree alone, whatever form it is read from, and never more than the XML written of it.
  uint64_t keys = 0;
};

// A limit of `base`, and `perByte` more for each byte of the file.
struct PropertyListAllowance {
  uint64_t base;
  uint64_t perByte;
  uint64_t forBytes(uint64_t bytes) const { return base + perByte * bytes; }
};

// Far above any list the player reads, and low enough that a tree, its copies and its XML stay a small multiple of
// the file, its recursion shallow and its reading about as quick as a read of the file. A reference of a binary
// list takes a byte or more, and is one node, so a tree that shares no array or dictionary holds no more nodes than
// its file has bytes; writers that share one text, number or boolean among all the places that hold it copy and
// write a few times the file (a text of a few bytes, a line of tags and indent for a reference of one or two).
struct PropertyListLimits {
  PropertyListAllowance nodes{uint64_t{1} << 16, 2};
  PropertyListAllowance bytes{uint64_t{1} << 18, 16};
  // An XML list writes back less than 40 times its size (an empty data at the deepest level: two lines of 127 tabs
  // from "<data/>"), so only binary lists, whose references are copied, need counting.
  PropertyListAllowance written{uint64_t{1} << 18, 64};
  uint64_t depth = 128;
  // For each byte of the file or of the tree's keys (PropertyListShape::keys), whichever are fewer: keys cost the
  // steps, and a file padded with texts or data, or written again without its comments, grows no allowance. The same
  // tree read again from the XML the player wrote of it therefore has at least the allowance it had.
  PropertyListAllowance steps{uint64_t{1} << 26, 32};
};

// The limits every reader applies (parsePropertyListTree). A fuzzing harness sets smaller ones before it reads its
// first list, so that a small input crosses them; nothing else changes them.
const PropertyListLimits& propertyListLimits();
void setPropertyListLimits(const PropertyListLimits& limits);

enum class PropertyListRefusal {
  kNone,
  kMalformed,       // a binary list whose tables cannot be followed, or whose references form a cycle
  kZeroInKey,       // a dictionary key holding a zero byte
  kTooManyNodes,    // a tree of more nodes than the limit
  kTooManyBytes,    // a tree copying more bytes of texts and data than the limit
  kTooMuchWritten,  // a tree whose XML would take more bytes than the limit
  kTooDeep,         // arrays and dictionaries nested deeper than the limit
  kTooManySteps,    // dictionary keys that would take more steps to place than the limit
};

struct CheckedPropertyList {
  PropertyListRefusal refusal = PropertyListRefusal::kNone;
  // The whole tree's, or, for a refused list, the count that passed its limit (the nodes of the references
  // followed so far, the depth of the path that went too deep, the steps so far).
  PropertyListShape shape;
  // The limit a refused list passed, for the file's size.
  uint64_t limit = 0;
  // The list to read in place of the bytes, when they are written again: a binary list whose dictionaries give a
  // key more than once, with each key once, at its first place with its last value (as libplist's XML reader keeps
  // it); an XML list whose long texts are full of entities, with those texts cut into short parts. Empty when the
  // bytes are read as they are.
  std::string rewritten;
  // A binary list: every date in it was looked at, and these keys of its top dictionary hold one (at any depth)
  // that XML cannot hold as it is (written, it would read back as another date, or as none).
  bool datesLookedAt = false;
  std::vector<std::string> keysHoldingUnwritableDates;
};

// Bytes that begin "bplist00" are checked as a binary list, any others as XML, as libplist tells them apart.
CheckedPropertyList checkPropertyList(const std::string& bytes, const PropertyListLimits& limits);
CheckedPropertyList checkPropertyList(const std::string& bytes);  // with propertyListLimits()

// Why a list was refused, for a message ("its arrays and dictionaries nest deeper than 128 levels").
std::string describeRefusal(const CheckedPropertyList& checked);

}  // namespace zrplatform
