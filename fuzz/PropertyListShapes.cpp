#include "PropertyListShapes.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BinaryPropertyList.h"
#include "Recipe.h"

namespace zrfuzz {

namespace {

constexpr size_t kMaxSteps = 32;
// Enough for every costly shape within the harnesses' limits, small enough to make quickly: values, and the
// members of arrays and dictionaries.
constexpr size_t kMaxValues = 512;
constexpr size_t kMaxMembers = 512;
constexpr size_t kMaxTextBytes = 1024;  // of a text or data
constexpr size_t kMaxXmlBytes = 64 << 10;
const char* const kKeys[] = {"k", "k", "a", "CFBundleIdentifier", "ZRUserID", "G:1:Scores", "G:1:Cheese", "Ab"};

// A value of the list: a leaf, an array or dictionary of values made before it, or another name for one.
struct Value {
  enum Kind { kText, kData, kBoolean, kUid, kDate, kInteger, kReal, kArray, kDictionary, kAlias };
  explicit Value(Kind kind) : kind(kind) {}

  Kind kind;
  std::string text;  // of a text or data
  bool flag = false;
  uint64_t number = 0;  // a UID's value, or the bits of a date, an integer or a real
  std::vector<std::pair<std::string, size_t>> members;  // an array's items have no keys
};

class ShapeBuilder {
 public:
  explicit ShapeBuilder(const std::string& recipe) : m_read(recipe) {}

  void follow() {
    for (size_t step = 0; step < kMaxSteps && !m_read.done() && m_values.size() < kMaxValues && m_members < kMaxMembers;
         ++step)
      makeValue();
    const size_t top = m_values.empty() ? add(Value(Value::kDictionary)) : last();
    Value root(Value::kDictionary);
    root.members.emplace_back("k", top);
    add(std::move(root));
  }

  std::string binary() const {
    BinaryPropertyList list;
    std::vector<BinaryPropertyList::Ref> refs;
    // Each value is made from values before it, so one pass in order makes them all.
    for (const Value& value : m_values) refs.push_back(binaryOf(value, refs, &list));
    return list.bytes(refs.back());
  }

  std::string xml() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    // Written without recursion: the arrays and dictionaries open, each with the next member to write.
    std::vector<std::pair<size_t, size_t>> open;
    writeXml(m_values.size() - 1, &out, &open);
    while (!open.empty() && out.size() < kMaxXmlBytes) {
      auto& [index, next] = open.back();
      const Value& container = m_values[index];
      if (next == container.members.size()) {
        out += container.kind == Value::kDictionary ? "</dict>" : "</array>";
        open.pop_back();
        continue;
      }
      const auto& member = container.members[next++];
      if (container.kind == Value::kDictionary) out += "<key>" + escaped(member.first) + "</key>";
      writeXml(member.second, &out, &open);
    }
    return out + "</plist>";
  }

 private:
  size_t last() const { return m_values.size() - 1; }
  size_t add(Value value) {
    m_members += value.members.size();
    m_values.push_back(std::move(value));
    return last();
  }
  // A count read from the recipe, kept within what may still be made.
  size_t room(size_t count) const { return std::min(count, kMaxMembers - std::min(kMaxMembers, m_members)); }

  void makeValue() {
    const uint8_t kind = m_read.byte() % 10;
    if (kind > 2 && m_values.empty()) add(Value(Value::kBoolean));
    switch (kind) {
      case 0:
      case 1: {
        const size_t length = std::min<size_t>(m_read.word(), kMaxTextBytes);
        const char pattern[2] = {static_cast<char>(m_read.byte()), static_cast<char>(m_read.byte())};
        Value value(kind == 0 ? Value::kText : Value::kData);
        value.text = repeated(std::string(pattern, kind == 0 ? 2 : 1), length);
        add(std::move(value));
        break;
      }
      case 2:
        add(leaf(m_read.byte()));
        break;
      case 3:
      case 5:
        add(ofLastValues(kind == 5));
        break;
      case 4: {
        Value array(Value::kArray);
        array.members.assign(room(m_read.word()), {"", last()});
        add(std::move(array));
        break;
      }
      case 6:
      case 7:
        nest(room(m_read.word()), kind == 7);
        break;
      case 8:
        addNames(room(m_read.word()));
        break;
      default: {
        const size_t count = room(m_read.word());
        addManyKeys(count, m_read.byte() & 1);
      }
    }
  }

  Value leaf(uint8_t choice) {
    static const Value::Kind kinds[] = {Value::kBoolean, Value::kUid, Value::kDate, Value::kInteger, Value::kReal};
    const unsigned kind = choice >> 1 & 7;
    Value value(kind < std::size(kinds) ? kinds[kind] : Value::kBoolean);
    value.flag = choice & 1;
    if (value.kind == Value::kUid) value.number = choice >> 5;
    if (value.kind == Value::kDate || value.kind == Value::kInteger || value.kind == Value::kReal)
      value.number = m_read.bits();
    return value;
  }

  // An array of `count` other names for the last value.
  void addNames(size_t count) {
    const size_t named = last();
    Value array(Value::kArray);
    for (size_t i = 0; i < count; ++i) {
      Value alias(Value::kAlias);
      alias.members.emplace_back("", named);
      array.members.emplace_back("", add(std::move(alias)));
    }
    add(std::move(array));
  }

  // A dictionary of `count` keys that share libplist's hash, each giving the last value, or (`givenAgain`) of
  // `count` keys of their own, then the last of them given again `count` times.
  void addManyKeys(size_t count, bool givenAgain) {
    const size_t value = last();
    Value dictionary(Value::kDictionary);
    for (size_t i = 0; i < count; ++i)
      dictionary.members.emplace_back(givenAgain ? "k" + std::to_string(i) : hashSharingKey(i, 16), value);
    for (size_t i = 0; givenAgain && i < count; ++i)
      dictionary.members.emplace_back("k" + std::to_string(count - 1), value);
    add(std::move(dictionary));
  }

  Value ofLastValues(bool keyed) {
    Value container(keyed ? Value::kDictionary : Value::kArray);
    const size_t count = std::min<size_t>(m_read.byte() % 16, m_values.size());
    for (size_t i = m_values.size() - count; i < m_values.size(); ++i)
      container.members.emplace_back(keyed ? kKeys[m_read.byte() % 8] : "", i);
    return container;
  }

  void nest(size_t levels, bool repeatedKeys) {
    const size_t no = add(Value(Value::kBoolean));
    size_t inner = no - 1;
    for (size_t level = 0; level < levels && m_values.size() < kMaxValues; ++level) {
      Value outer(repeatedKeys ? Value::kDictionary : Value::kArray);
      if (repeatedKeys) outer.members.emplace_back("k", no);
      outer.members.emplace_back(repeatedKeys ? "k" : "", inner);
      inner = add(std::move(outer));
    }
  }

  static BinaryPropertyList::Ref binaryOf(const Value& value, const std::vector<BinaryPropertyList::Ref>& refs,
                                          BinaryPropertyList* list) {
    switch (value.kind) {
      case Value::kText:
        return list->ascii(value.text);
      case Value::kData:
        return list->data(value.text);
      case Value::kBoolean:
        return list->boolean(value.flag);
      case Value::kUid:
        return list->uid(static_cast<uint32_t>(value.number));
      case Value::kDate:
        return list->date(asReal(value.number));
      case Value::kInteger:
        return list->integer(value.number);
      case Value::kReal:
        return list->real(asReal(value.number));
      case Value::kAlias:
        return list->alias(refs[value.members[0].second]);
      case Value::kArray: {
        std::vector<BinaryPropertyList::Ref> items;
        for (const auto& member : value.members) items.push_back(refs[member.second]);
        return list->array(items);
      }
      case Value::kDictionary: {
        std::vector<std::pair<BinaryPropertyList::Ref, BinaryPropertyList::Ref>> members;
        for (const auto& member : value.members) members.emplace_back(list->ascii(member.first), refs[member.second]);
        return list->dictionary(members);
      }
    }
    return 0;
  }

  static double asReal(uint64_t bits) {
    double real = 0;
    memcpy(&real, &bits, sizeof real);
    return real;
  }

  // A date's text made of its bits: years from -1000 to 10999, and months, days and times out of range too.
  static std::string dateText(uint64_t bits) {
    char text[64];
    snprintf(text, sizeof text, "%" PRId64 "-%02d-%02dT%02d:%02d:%02dZ", static_cast<int64_t>(bits % 12000) - 1000,
             static_cast<int>(bits >> 16 & 0xf), static_cast<int>(bits >> 20 & 0x1f), static_cast<int>(bits >> 28 & 0x1f),
             static_cast<int>(bits >> 36 & 0x3f), static_cast<int>(bits >> 44 & 0x3f));
    return text;
  }

  // `unit` repeated to `length` characters.
  static std::string repeated(const std::string& unit, size_t length) {
    if (unit.empty()) return std::string();
    std::string all = unit;
    while (all.size() < length) all += all;
    all.resize(length);
    return all;
  }

  static std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c == '&')
        out += "&amp;";
      else if (c == '<')
        out += "&lt;";
      else if (c == '>')
        out += "&gt;";
      else
        out += c;
    }
    return out;
  }

  // A leaf written whole, or an array or dictionary opened (its members are written as `open` is followed).
  void writeXml(size_t index, std::string* out, std::vector<std::pair<size_t, size_t>>* open) const {
    while (m_values[index].kind == Value::kAlias) index = m_values[index].members[0].second;
    const Value& value = m_values[index];
    switch (value.kind) {
      case Value::kText:
        *out += "<string>" + escaped(value.text) + "</string>";
        return;
      case Value::kData:
        *out +=
            value.text.empty() ? "<data/>" : "<data>" + std::string((value.text.size() + 2) / 3 * 4, 'A') + "</data>";
        return;
      case Value::kBoolean:
        *out += value.flag ? "<true/>" : "<false/>";
        return;
      case Value::kUid:
        *out += "<dict><key>CF$UID</key><integer>" + std::to_string(value.number) + "</integer></dict>";
        return;
      case Value::kDate:
        *out += "<date>" + dateText(value.number) + "</date>";
        return;
      case Value::kInteger:
        *out += "<integer>" + std::to_string(static_cast<int64_t>(value.number)) + "</integer>";
        return;
      case Value::kReal: {
        char text[64];
        snprintf(text, sizeof text, "%.17g", asReal(value.number));
        *out += std::string("<real>") + text + "</real>";
        return;
      }
      default:
        *out += value.kind == Value::kDictionary ? "<dict>" : "<array>";
        open->emplace_back(index, 0);
    }
  }

  Recipe m_read;
  std::vector<Value> m_values;
  size_t m_members = 0;  // of every array and dictionary made
};

}  // namespace

std::string generatedShape(const std::string& recipe, bool xml) {
  ShapeBuilder builder(recipe);
  builder.follow();
  return xml ? builder.xml() : builder.binary();
}

zrplatform::PropertyListLimits fuzzingLimits() {
  zrplatform::PropertyListLimits limits;
  limits.nodes = {1024, 1};
  limits.bytes = {4096, 2};
  limits.written = {4096, 8};  // an XML list at depth 16 writes back less than 7 times its size
  limits.depth = 16;
  limits.steps = {4096, 4};
  return limits;
}

void readWithFuzzingLimits() {
  static const bool set = (zrplatform::setPropertyListLimits(fuzzingLimits()), true);
  (void)set;
}

}  // namespace zrfuzz
