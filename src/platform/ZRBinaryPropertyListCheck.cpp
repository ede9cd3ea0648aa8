#include "ZRBinaryPropertyListCheck.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ZRDictionarySteps.h"

namespace zrplatform {

namespace {

constexpr size_t kHeaderBytes = 8;  // "bplist00"
constexpr size_t kTrailerBytes = 32;

// The kinds of object (the high four bits of a marker) the check looks into.
enum : uint8_t { kData = 0x40, kAscii = 0x50, kUtf16 = 0x60, kArray = 0xa0, kSet = 0xc0, kDictionary = 0xd0 };

bool isContainer(uint8_t kind) { return kind == kArray || kind == kSet || kind == kDictionary; }

// An object's marker as libplist reads it: its kind, its count (bytes, UTF-16 units, items or, for a dictionary,
// pairs) and where its contents begin.
struct Head {
  uint8_t kind = 0;
  uint64_t count = 0;
  uint64_t contents = 0;
};

struct Pair {
  uint64_t key;
  uint64_t value;
};

// libplist's reading of a UTF-16 text as UTF-8: an unpaired surrogate is dropped, and a lead surrogate that is not
// followed by its trail keeps its bits for the next trail that comes.
std::string utf8OfUtf16(const char* units, uint64_t count) {
  std::string text;
  text.reserve(count);
  bool lead = false;
  uint32_t w = 0;
  for (uint64_t i = 0; i < count; ++i) {
    const uint32_t wc = static_cast<uint8_t>(units[2 * i]) << 8 | static_cast<uint8_t>(units[2 * i + 1]);
    if (wc >= 0xd800 && wc <= 0xdbff) {
      lead = !lead;
      if (lead) w = 0x10000 + ((wc & 0x3ff) << 10);
    } else if (wc >= 0xdc00 && wc <= 0xdfff) {
      if (!lead) continue;
      lead = false;
      w |= wc & 0x3ff;
      text += {static_cast<char>(0xf0 + ((w >> 18) & 0x7)), static_cast<char>(0x80 + ((w >> 12) & 0x3f)),
               static_cast<char>(0x80 + ((w >> 6) & 0x3f)), static_cast<char>(0x80 + (w & 0x3f))};
    } else if (wc >= 0x800) {
      text += {static_cast<char>(0xe0 + ((wc >> 12) & 0xf)), static_cast<char>(0x80 + ((wc >> 6) & 0x3f)),
               static_cast<char>(0x80 + (wc & 0x3f))};
    } else if (wc >= 0x80) {
      text += {static_cast<char>(0xc0 + ((wc >> 6) & 0x1f)), static_cast<char>(0x80 + (wc & 0x3f))};
    } else {
      text += static_cast<char>(wc);
    }
  }
  return text;
}

// A big-endian number of `width` bytes, written so that libplist reads it back (see BinaryListCheck::number).
void appendNumber(std::string* out, uint64_t value, size_t width) {
  if (width > 8) out->append(width - 8, '\0'), width = 8;
  for (size_t shift = 8 * width; shift > 0; shift -= 8) *out += static_cast<char>((value >> (shift - 8)) & 0xff);
}

class BinaryListCheck {
 public:
  BinaryListCheck(const std::string& bytes, const PropertyListLimits& limits) : m_bytes(bytes), m_limits(limits) {}

  CheckedPropertyList run() {
    if (readTrailer() && follow()) rewriteRepeatedKeys();
    return std::move(m_result);
  }

 private:
  using Tally = PropertyListShape;

  // An array or dictionary on the path from the root: its references (a dictionary's keys, then its values), the
  // next one to count, and the tally of those counted.
  struct Frame {
    uint64_t index;
    std::vector<uint64_t> children;
    size_t next = 0;
    Tally tally{1, 0, 1};
  };

  enum class Step { kCounted, kOpened, kRefused };
  static constexpr size_t kNoRewrite = SIZE_MAX;
  static constexpr uint64_t kNone = UINT64_MAX;
  struct Checked {
    size_t rewrite = kNoRewrite;
    uint64_t steps = 0;
  };
  // A dictionary that repeats a key, with each once, and the names of its bytes.
  struct Rewrite {
    std::vector<uint64_t> indexes;
    std::vector<Pair> pairs;
  };
  // An object's place in m_tallies, once its array or dictionary is counted (its slot is that place plus one).
  static constexpr uint32_t kUnseen = 0;
  static constexpr uint32_t kOpen = UINT32_MAX;

  uint8_t byte(uint64_t at) const { return static_cast<uint8_t>(m_bytes[at]); }

  // A big-endian number of `width` bytes, as libplist reads one: of a number wider than eight bytes, its last eight.
  uint64_t number(uint64_t at, uint64_t width) const {
    if (width > 8) at += width - 8, width = 8;
    uint64_t value = 0;
    for (uint64_t i = 0; i < width; ++i) value = value << 8 | byte(at + i);
    return value;
  }

  bool refuse(PropertyListRefusal why) {
    m_result.refusal = why;
    return false;
  }
  Step refused(PropertyListRefusal why) {
    refuse(why);
    return Step::kRefused;
  }

  // The trailer, checked as libplist checks it: the offset table lies whole between the header and the trailer.
  bool readTrailer() {
    if (m_bytes.size() < kHeaderBytes + kTrailerBytes) return refuse(PropertyListRefusal::kMalformed);
    const uint64_t trailer = m_bytes.size() - kTrailerBytes;
    m_offsetWidth = byte(trailer + 6);
    m_refWidth = byte(trailer + 7);
    m_objectCount = number(trailer + 8, 8);
    m_root = number(trailer + 16, 8);
    m_table = number(trailer + 24, 8);
    if (m_objectCount == 0 || m_offsetWidth == 0 || m_refWidth == 0 || m_root >= m_objectCount)
      return refuse(PropertyListRefusal::kMalformed);
    if (m_table < kHeaderBytes || m_table >= trailer || m_objectCount > (trailer - m_table) / m_offsetWidth)
      return refuse(PropertyListRefusal::kMalformed);
    return true;
  }

  uint64_t offsetOf(uint64_t index) const { return number(m_table + index * m_offsetWidth, m_offsetWidth); }

  // The marker of the object `index`, when it lies before the offset table (a long count, in the integer object
  // that follows the marker, included).
  std::optional<Head> headOf(uint64_t index) const {
    const uint64_t at = offsetOf(index);
    if (at >= m_table) return std::nullopt;
    Head head{static_cast<uint8_t>(byte(at) & 0xf0), byte(at) & 0x0fu, at + 1};
    const bool counted = head.kind == kData || head.kind == kAscii || head.kind == kUtf16 || isContainer(head.kind);
    if (!counted || head.count != 0x0f) return head;
    if (head.contents >= m_table || (byte(head.contents) & 0xf0) != 0x10) return std::nullopt;
    const uint64_t width = uint64_t{1} << (byte(head.contents) & 0x0f);
    if (width > m_table - head.contents - 1) return std::nullopt;
    head.count = number(head.contents + 1, width);
    head.contents += 1 + width;
    return head;
  }

  // A leaf's tally: one node and, for a text or data, its bytes. Each kind is checked as libplist checks it, so that
  // every object read lies before the offset table (a rewritten list has more objects after it).
  bool leafTally(const Head& head, Tally* tally) const {
    uint64_t extent = 0, bytes = 0;
    switch (head.kind) {
      case 0x00:  // false and true; libplist reads no null or fill
        if (head.count != 0x08 && head.count != 0x09) return false;
        break;
      case 0x10:  // an integer of 1, 2, 4, 8 or 16 bytes
        extent = uint64_t{1} << head.count;
        if (extent > 16) return false;
        break;
      case 0x20:  // a real of 4 or 8
        extent = uint64_t{1} << head.count;
        if (extent != 4 && extent != 8) return false;
        break;
      case 0x30:  // a date: always 8
        if (head.count != 3) return false;
        extent = 8;
        break;
      case kData:
      case kAscii:
        extent = bytes = head.count;
        break;
      case kUtf16:  // libplist reads no UTF-16 text of no units
        if (head.count == 0 || head.count > UINT64_MAX / 2) return false;
        extent = bytes = 2 * head.count;
        break;
      case 0x80:  // a UID of one to sixteen bytes, below 2^32
        extent = head.count + 1;
        if (extent <= m_table - head.contents && number(head.contents, extent) > UINT32_MAX) return false;
        break;
      default:
        return false;
    }
    if (extent > m_table - head.contents) return false;
    *tally = {1, bytes, 0, 0};
    return true;
  }

  // Adds a child's tally to that of its parent, `level` levels from the root (the root's level is 1), within the
  // limits: a child counted before, through another reference, may lie deeper here.
  bool add(Tally* parent, size_t level, const Tally& child) {
    parent->nodes += child.nodes;
    parent->bytes += child.bytes;
    parent->depth = std::max(parent->depth, child.depth + 1);
    parent->steps += child.steps;
    if (level + child.depth > m_limits.depth) {
      m_result.shape.depth = level + child.depth;
      return refuse(PropertyListRefusal::kTooDeep);
    }
    return withinLimits(*parent);
  }

  bool withinLimits(const Tally& tally) {
    if (tally.nodes <= m_limits.nodes && tally.bytes <= m_limits.bytes && tally.steps <= m_limits.steps) return true;
    m_result.shape = tally;
    if (tally.nodes > m_limits.nodes) return refuse(PropertyListRefusal::kTooManyNodes);
    return refuse(tally.bytes > m_limits.bytes ? PropertyListRefusal::kTooManyBytes
                                               : PropertyListRefusal::kTooManySteps);
  }

  // Counts the tree under the root once for each object: an array or dictionary is counted when its last child
  // is, its tally kept for every other reference to it. Every reference read is at least one node of the tree, so
  // the work stops within the limit however the objects share their bytes.
  bool follow() {
    m_slot.assign(m_objectCount, kUnseen);
    std::vector<Frame> path;
    Tally tally;
    Step step = count(m_root, &path, &tally);
    for (;;) {
      if (step == Step::kRefused) return false;
      if (step == Step::kCounted) {
        if (path.empty()) {
          m_result.shape = tally;
          return true;
        }
        if (!add(&path.back().tally, path.size(), tally)) return false;
      }
      Frame& top = path.back();
      if (top.next < top.children.size()) {
        step = count(top.children[top.next++], &path, &tally);
        continue;
      }
      tally = top.tally;
      m_tallies.push_back(tally);
      m_slot[top.index] = static_cast<uint32_t>(m_tallies.size());
      path.pop_back();
      step = Step::kCounted;
    }
  }

  // Counts the object `index`: a leaf or an array or dictionary already counted at once (kCounted, in *tally),
  // another array or dictionary by opening a frame for it (kOpened).
  Step count(uint64_t index, std::vector<Frame>* path, Tally* tally) {
    if (m_slot[index] == kOpen) return refused(PropertyListRefusal::kMalformed);  // a cycle
    if (m_slot[index] != kUnseen) {
      *tally = m_tallies[m_slot[index] - 1];
      return Step::kCounted;
    }
    auto head = headOf(index);
    if (!head) return refused(PropertyListRefusal::kMalformed);
    if (!isContainer(head->kind))
      return leafTally(*head, tally) ? Step::kCounted : refused(PropertyListRefusal::kMalformed);
    if (path->size() >= m_limits.depth) {
      m_result.shape.depth = path->size() + 1;
      return refused(PropertyListRefusal::kTooDeep);
    }
    Frame frame{index, {}};
    if (!readReferences(*head, &frame.children)) return Step::kRefused;
    if (head->kind == kDictionary && !checkKeys(index, *head, frame.children, &frame.tally.steps))
      return Step::kRefused;
    m_slot[index] = kOpen;
    path->push_back(std::move(frame));
    return Step::kOpened;
  }

  // The references of an array (its items) or a dictionary (its keys, then its values), each naming an object.
  bool readReferences(const Head& head, std::vector<uint64_t>* references) {
    const uint64_t perItem = head.kind == kDictionary ? 2 : 1;
    if (head.count > (m_table - head.contents) / m_refWidth / perItem) return refuse(PropertyListRefusal::kMalformed);
    const uint64_t count = head.count * perItem;
    m_referencesRead += count;
    if (m_referencesRead > m_limits.nodes) {
      m_result.shape.nodes = m_referencesRead;
      return refuse(PropertyListRefusal::kTooManyNodes);
    }
    references->reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t reference = number(head.contents + i * m_refWidth, m_refWidth);
      if (reference >= m_objectCount) return refuse(PropertyListRefusal::kMalformed);
      references->push_back(reference);
    }
    return true;
  }

  // Every key of the dictionary `index` is a text free of zero bytes; a key given more than once is noted, for the
  // rewrite, with its first place and its last value. The steps libplist takes to place the keys kept, as it reads
  // the list written as XML, in *steps. Other names for the same bytes are checked once.
  bool checkKeys(uint64_t index, const Head& head, const std::vector<uint64_t>& references, uint64_t* steps) {
    auto [checked, first] = m_dictionaryAt.emplace(std::pair(head.contents, head.count), Checked{});
    if (!first) {
      if (checked->second.rewrite != kNoRewrite) m_rewrites[checked->second.rewrite].indexes.push_back(index);
      *steps = checked->second.steps;
      return true;
    }
    std::vector<std::string_view> texts;
    std::deque<std::string> converted;  // UTF-16 keys as UTF-8
    for (uint64_t i = 0; i < head.count; ++i) {
      auto text = keyText(references[i], &converted);
      if (!text) return false;
      texts.push_back(*text);
    }
    // The keys in the order of their texts (then of their places): a text's first place and last value are its
    // run's ends. Sorted, never hashed: a list could give all its keys one hash.
    std::vector<uint32_t> order(texts.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return texts[a] < texts[b]; });
    std::vector<uint64_t> lastValue(texts.size(), kNone);  // kept at each text's first place
    for (size_t run = 0, end = 0; run < order.size(); run = end) {
      for (end = run + 1; end < order.size() && texts[order[end]] == texts[order[run]];) ++end;
      lastValue[order[run]] = references[head.count + order[end - 1]];
    }
    std::vector<Pair> kept;
    DictionarySteps placed;
    for (uint32_t i = 0; i < texts.size(); ++i) {
      if (lastValue[i] == kNone) continue;
      kept.push_back({references[i], lastValue[i]});
      *steps += placed.placeNew(texts[i]);
      if (!withinLimits({0, 0, 0, *steps})) return false;
    }
    checked->second.steps = *steps;
    if (kept.size() < head.count) {
      checked->second.rewrite = m_rewrites.size();
      m_rewrites.push_back({{index}, std::move(kept)});
    }
    return true;
  }

  // A key's text, as libplist reads it: an ASCII key's bytes in the list, a UTF-16 key's converted into
  // `converted`. Each is a node of the tree, so the bytes read stay within the limit on the tree's.
  std::optional<std::string_view> keyText(uint64_t index, std::deque<std::string>* converted) {
    auto head = headOf(index);
    Tally leaf;
    // libplist takes only a text for a key.
    if (!head || (head->kind != kAscii && head->kind != kUtf16) || !leafTally(*head, &leaf)) {
      refuse(PropertyListRefusal::kMalformed);
      return std::nullopt;
    }
    m_keyBytesRead += leaf.bytes;
    if (m_keyBytesRead > m_limits.bytes) {
      m_result.shape.bytes = m_keyBytesRead;
      refuse(PropertyListRefusal::kTooManyBytes);
      return std::nullopt;
    }
    const char* begin = m_bytes.data() + head->contents;
    std::string_view text(begin, head->count);
    if (head->kind == kUtf16) text = converted->emplace_back(utf8OfUtf16(begin, head->count));
    if (text.find('\0') == std::string_view::npos) return text;
    refuse(PropertyListRefusal::kZeroInKey);
    return std::nullopt;
  }

  // The list again, each dictionary that repeats a key written anew after the objects, with each key once, and
  // the offset table pointing at them.
  void rewriteRepeatedKeys() {
    if (m_rewrites.empty()) return;
    std::vector<uint64_t> offsets(m_objectCount);
    for (uint64_t i = 0; i < m_objectCount; ++i) offsets[i] = offsetOf(i);
    std::string& out = m_result.rewritten;
    out.assign(m_bytes, 0, m_table);
    for (const Rewrite& rewrite : m_rewrites) {
      for (uint64_t index : rewrite.indexes) offsets[index] = out.size();
      appendDictionary(&out, rewrite.pairs);
    }
    const uint64_t table = out.size();
    for (uint64_t offset : offsets) appendNumber(&out, offset, 8);
    out.append(m_bytes, m_bytes.size() - kTrailerBytes, 6);
    out += {'\x08', static_cast<char>(m_refWidth)};
    for (uint64_t value : {m_objectCount, m_root, table}) appendNumber(&out, value, 8);
  }

  void appendDictionary(std::string* out, const std::vector<Pair>& pairs) const {
    if (pairs.size() < 15) {
      *out += static_cast<char>(kDictionary | pairs.size());
    } else {
      *out += {static_cast<char>(kDictionary | 0x0f), '\x13'};
      appendNumber(out, pairs.size(), 8);
    }
    for (const Pair& pair : pairs) appendNumber(out, pair.key, m_refWidth);
    for (const Pair& pair : pairs) appendNumber(out, pair.value, m_refWidth);
  }

  const std::string& m_bytes;
  const PropertyListLimits m_limits;
  CheckedPropertyList m_result;
  uint64_t m_offsetWidth = 0;
  uint64_t m_refWidth = 0;
  uint64_t m_objectCount = 0;
  uint64_t m_root = 0;
  uint64_t m_table = 0;
  std::vector<uint32_t> m_slot;
  std::vector<Tally> m_tallies;  // of the arrays and dictionaries counted
  uint64_t m_referencesRead = 0;
  uint64_t m_keyBytesRead = 0;
  std::vector<Rewrite> m_rewrites;
  // Where each dictionary checked begins, and its count of pairs: its rewrite, if any, and its steps.
  std::map<std::pair<uint64_t, uint64_t>, Checked> m_dictionaryAt;
};

}  // namespace

CheckedPropertyList checkBinaryPropertyList(const std::string& bytes, const PropertyListLimits& limits) {
  return BinaryListCheck(bytes, limits).run();
}

}  // namespace zrplatform
