/*
 * Keeps the process-wide property-list limits, sends bytes to the binary or the XML checker
 * according to their first eight bytes, and turns a refusal into a sentence for messages.
 */
#include "ZRPropertyListCheck.h"

#include "ZRBinaryPropertyListCheck.h"
#include "ZRXmlPropertyListCheck.h"

namespace zrplatform {

namespace {

PropertyListLimits& limitsInForce() {
  // Built on first call from PropertyListLimits' member defaults.
  static PropertyListLimits limits;
  return limits;
}

}  // namespace

const PropertyListLimits& propertyListLimits() { return limitsInForce(); }

// The whole set of limits is replaced, and every later check with no limits given uses it.
void setPropertyListLimits(const PropertyListLimits& limits) { limitsInForce() = limits; }

CheckedPropertyList checkPropertyList(const std::string& bytes, const PropertyListLimits& limits) {
  // With fewer than eight bytes, compare sees a shorter prefix and answers nonzero, so a six-byte
  // "bplist" is checked as XML.
  if (bytes.compare(0, 8, "bplist00") == 0) return checkBinaryPropertyList(bytes, limits);
  return checkXmlPropertyList(bytes, limits);
}

CheckedPropertyList checkPropertyList(const std::string& bytes) {
  return checkPropertyList(bytes, propertyListLimits());
}

std::string describeRefusal(const CheckedPropertyList& checked) {
  // The limit is formatted once; for kTooDeep with the default 128 this gives "...nest deeper than
  // 128 levels".
  const std::string limit = std::to_string(checked.limit);
  switch (checked.refusal) {
    case PropertyListRefusal::kNone:
      return "";
    case PropertyListRefusal::kMalformed:
      return "its binary objects cannot be followed (a reference out of place, a cycle or a key that is no text)";
    case PropertyListRefusal::kZeroInKey:
      return "a dictionary key holds a zero byte";
    case PropertyListRefusal::kTooManyNodes:
      return "it would become a tree of more than " + limit + " nodes";
    case PropertyListRefusal::kTooManyBytes:
      return "its tree would copy more than " + limit + " bytes of texts and data";
    case PropertyListRefusal::kTooMuchWritten:
      return "written back as XML it would take more than " + limit + " bytes";
    case PropertyListRefusal::kTooDeep:
      return "its arrays and dictionaries nest deeper than " + limit + " levels";
    case PropertyListRefusal::kTooManySteps:
      return "its dictionary keys would take more than " + limit +
             " steps to place (keys that share a hash, or a key given again far from its first place)";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

}  // namespace zrplatform
