#include "ZRPropertyListCheck.h"

#include <algorithm>

#include "ZRBinaryPropertyListCheck.h"
#include "ZRXmlPropertyListCheck.h"

namespace zrplatform {

PropertyListLimits PropertyListLimits::forFileOf(size_t size) {
  PropertyListLimits limits;
  limits.bytes = std::max(limits.bytes, 2 * static_cast<uint64_t>(size));
  limits.steps = std::max(limits.steps, 32 * static_cast<uint64_t>(size));
  return limits;
}

CheckedPropertyList checkPropertyList(const std::string& bytes, const PropertyListLimits& limits) {
  if (bytes.compare(0, 8, "bplist00") == 0) return checkBinaryPropertyList(bytes, limits);
  return checkXmlPropertyList(bytes, limits);
}

CheckedPropertyList checkPropertyList(const std::string& bytes) {
  return checkPropertyList(bytes, PropertyListLimits::forFileOf(bytes.size()));
}

std::string describeRefusal(const CheckedPropertyList& checked, const PropertyListLimits& limits) {
  switch (checked.refusal) {
    case PropertyListRefusal::kNone:
      return "";
    case PropertyListRefusal::kMalformed:
      return "its binary objects cannot be followed (a reference out of place, a cycle or a key that is no text)";
    case PropertyListRefusal::kZeroInKey:
      return "a dictionary key holds a zero byte";
    case PropertyListRefusal::kTooManyNodes:
      return "it would become a tree of more than " + std::to_string(limits.nodes) + " nodes";
    case PropertyListRefusal::kTooManyBytes:
      return "its tree would copy more than " + std::to_string(limits.bytes) + " bytes of texts and data";
    case PropertyListRefusal::kTooDeep:
      return "its arrays and dictionaries nest deeper than " + std::to_string(limits.depth) + " levels";
    case PropertyListRefusal::kTooManySteps:
      return "its dictionary keys would take more than " + std::to_string(limits.steps) +
             " steps to place (keys that share a hash, or a key given again far from its first place)";
  }
  return "";
}

}  // namespace zrplatform
