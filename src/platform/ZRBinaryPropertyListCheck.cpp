#include "ZRBinaryPropertyListCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ZRDictionarySteps.h"
#include "ZRPropertyListDate.h"
#include "ZRPropertyListXmlSize.h"

namespace zrplatform {

namespace {

constexpr size_t kHeaderBytes = 8;  // "bplist00"
constexpr size_t kTrailerBytes = 32;
// A key's share of PropertyListShape::keys beside its text: "<key></key>", "<true/>" and their two line ends.
constexpr uint64_t kKeyWrittenAtLeast = 20;

// The kinds of object (the high four bits of a marker) the check looks into.
enum : uint8_t {
  kBoolean = 0x00,
  kInteger = 0x10,
  kReal = 0x20,
  kDate = 0x30,
  kData = 0x40,
  kAscii = 0x50,
  kUtf16 = 0x60,
  kUid = 0x80,
  kArray = 0xa0,
  kSet = 0xc0,
  kDictionary = 0xd0
};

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

// The fewest bytes, of the widths libplist reads fastest, that hold `value`.
size_t widthOf(uint64_t value) {
  if (value <= 0xff) return 1;
  if (value <= 0xffff) return 2;
  return value <= 0xffffffff ? 4 : 8;
}

class BinaryListCheck {
 public:
  BinaryListCheck(const std::string& bytes, const PropertyListLimits& limits)
      : m_bytes(bytes),
        m_limits(limits),
        m_nodes(limits.nodes.forBytes(bytes.size())),
        m_copied(limits.bytes.forBytes(bytes.size())),
        m_written(limits.written.forBytes(bytes.size())),
        m_steps(limits.steps.forBytes(bytes.size())) {}

  CheckedPropertyList run() {
    if (readTrailer() && follow() && stepsWithinKeysAllowance()) {
      noteUnwritableDates();
      rewriteRepeatedKeys();
    }
    return std::move(m_result);
  }

 private:
  // The data lines of a subtree (xmlsize::dataLines) with its top at indent 0 to 6, and at 7 or more: its data lies
  // deeper, where the writer's indent of data stops growing.
  using DataLines = std::array<uint64_t, 8>;

  // What a subtree holds and costs: PropertyListShape's counts, the lines written of it, and whether it holds a
  // date that XML cannot hold as it is.
  struct Tally {
    uint64_t nodes = 0;
    uint64_t bytes = 0;
    uint64_t steps = 0;
    uint64_t keys = 0;
    xmlsize::Lines lines;
    uint32_t depth = 0;
    uint32_t data = 0;  // 0, or one more than the place of its data lines in m_dataLines
    bool unwritableDate = false;
  };

  // An object counted: its tally and, for a data object, its length (its lines depend on its indent).
  struct Counted {
    Tally tally;
    std::optional<uint64_t> dataLength;
  };

  // An array or dictionary on the path from the root: its references, the next one to count, and the tally of
  // those counted. A dictionary's children are the keys it keeps, then their values (its tree), then the values a
  // key given again replaced, which are only checked (they are read by no one, but libplist would refuse the list
  // for one it cannot read).
  struct Frame {
    uint64_t index = 0;
    std::vector<uint64_t> children;
    size_t keys = 0;     // the first `keys` children are keys
    size_t tallied = 0;  // the first `tallied` children are in the tree
    size_t next = 0;
    Tally tally;
    DataLines data{};
  };

  enum class Step { kCounted, kOpened, kRefused };
  static constexpr size_t kNoRewrite = SIZE_MAX;
  static constexpr uint64_t kNone = UINT64_MAX;
  // What a dictionary's bytes were checked to hold: its rewrite, if it repeats a key, and its keys' cost.
  struct Checked {
    size_t rewrite = kNoRewrite;
    uint64_t steps = 0;
    uint64_t keys = 0;
  };
  // A dictionary that repeats a key, with each once, the values the repeats replaced, and the names of its bytes.
  struct Rewrite {
    std::vector<uint64_t> indexes;
    std::vector<Pair> pairs;
    std::vector<uint64_t> replaced;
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

  bool refuse(PropertyListRefusal why, uint64_t limit = 0) {
    m_result.refusal = why;
    m_result.limit = limit;
    return false;
  }
  Step refused(PropertyListRefusal why, uint64_t limit = 0) {
    refuse(why, limit);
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

  // The bytes a leaf takes in the file past its marker, and, of a text or data, those its node copies, checked as
  // libplist checks each kind, so that every object read lies before the offset table (a rewritten list has more
  // objects after it). Nothing for a leaf libplist refuses.
  std::optional<std::pair<uint64_t, uint64_t>> leafExtent(const Head& head) const {
    uint64_t extent = 0, bytes = 0;
    switch (head.kind) {
      case kBoolean:  // false and true; libplist reads no null or fill
        if (head.count != 0x08 && head.count != 0x09) return std::nullopt;
        break;
      case kInteger:  // of 1, 2, 4, 8 or 16 bytes
        extent = uint64_t{1} << head.count;
        if (extent > 16) return std::nullopt;
        break;
      case kReal:  // of 4 or 8
        extent = uint64_t{1} << head.count;
        if (extent != 4 && extent != 8) return std::nullopt;
        break;
      case kDate:  // always 8
        if (head.count != 3) return std::nullopt;
        extent = 8;
        break;
      case kData:
      case kAscii:
        extent = bytes = head.count;
        break;
      case kUtf16:  // libplist reads no UTF-16 text of no units
        if (head.count == 0 || head.count > UINT64_MAX / 2) return std::nullopt;
        extent = bytes = 2 * head.count;
        break;
      case kUid:  // of one to sixteen bytes, below 2^32
        extent = head.count + 1;
        if (extent <= m_table - head.contents && number(head.contents, extent) > UINT32_MAX) return std::nullopt;
        break;
      default:
        return std::nullopt;
    }
    if (extent > m_table - head.contents) return std::nullopt;
    return std::pair(extent, bytes);
  }

  // A leaf's tally: one node, the bytes it copies and the line written of it (as a dictionary's key when `asKey`).
  bool leafTally(const Head& head, bool asKey, Counted* counted) {
    const auto extent = leafExtent(head);
    if (!extent) return false;
    *counted = Counted{};
    Tally& tally = counted->tally;
    tally.nodes = 1;
    tally.bytes = extent->second;
    const char* contents = m_bytes.data() + head.contents;
    switch (head.kind) {
      case kBoolean:
        tally.lines = xmlsize::boolean(head.count == 0x09);
        break;
      case kInteger:
        tally.lines = xmlsize::integer(number(head.contents, extent->first), extent->first == 16);
        break;
      case kReal:
        tally.lines = xmlsize::real(realAt(head.contents, extent->first));
        break;
      case kDate:
        tally.lines = dateLines(realAt(head.contents, 8), &tally.unwritableDate);
        break;
      case kData:
        tally.lines = xmlsize::data();
        counted->dataLength = head.count;
        break;
      case kAscii:  // libplist keeps the text up to its first zero byte
        tally.lines = xmlsize::text(
            xmlsize::escapedLength(std::string_view(contents, strnlen(contents, head.count))), asKey);
        break;
      case kUtf16:
        tally.lines = xmlsize::text(xmlsize::escapedLength(utf8OfUtf16(contents, head.count)), asKey);
        break;
      default:  // a UID, written as a dictionary
        tally.lines = xmlsize::uid(number(head.contents, extent->first));
        tally.depth = 1;
    }
    return true;
  }

  double realAt(uint64_t at, uint64_t width) const {
    if (width == 4) {
      const uint32_t bits = static_cast<uint32_t>(number(at, 4));
      float value = 0;
      memcpy(&value, &bits, sizeof value);
      return value;
    }
    const uint64_t bits = number(at, 8);
    double value = 0;
    memcpy(&value, &bits, sizeof value);
    return value;
  }

  // A date's line, and whether it reads back as written. libplist is asked for the text of a date thousands of
  // years away, once for each such date.
  xmlsize::Lines dateLines(double seconds, bool* unwritable) {
    const auto year = writtenDateYear(seconds);
    *unwritable = !year || !dateYearReadsBack(*year);
    if (year) return xmlsize::date(writtenDateLength(*year));
    uint64_t bits = 0;
    memcpy(&bits, &seconds, sizeof bits);
    auto [known, added] = m_farDateLengths.emplace(bits, 0);
    if (added) known->second = writtenDateLengthOfAnyDate(seconds);
    return xmlsize::date(known->second);
  }

  // The data lines of a child (a data object, or an array or dictionary holding some) at `indent`.
  uint64_t dataLinesAt(const Counted& child, uint64_t indent) const {
    if (child.dataLength) return xmlsize::dataLines(*child.dataLength, indent);
    return child.tally.data ? m_dataLines[child.tally.data - 1][std::min<uint64_t>(indent, 7)] : 0;
  }

  static bool holdsData(const Counted& counted) { return counted.dataLength || counted.tally.data; }

  // The XML written of a frame's subtree at its indent, so far.
  uint64_t writtenOf(const Frame& frame, uint64_t indent) const {
    return frame.tally.lines.at(indent) + frame.data[std::min<uint64_t>(indent, 7)];
  }

  // Adds a child's tally to that of its parent, `level` levels from the root (the root's level is 1), within the
  // limits: a child counted before, through another reference, may lie deeper here.
  bool add(Frame* parent, size_t level, const Counted& child) {
    Tally& tally = parent->tally;
    const Tally& more = child.tally;
    tally.nodes += more.nodes;
    tally.bytes += more.bytes;
    tally.steps += more.steps;
    tally.keys += more.keys;
    tally.lines += more.lines.deeper();
    tally.depth = std::max<uint32_t>(tally.depth, more.depth + 1);
    tally.unwritableDate = tally.unwritableDate || more.unwritableDate;
    if (holdsData(child))
      for (uint64_t indent = 0; indent < parent->data.size(); ++indent)
        parent->data[indent] += dataLinesAt(child, indent + 1);
    if (level + more.depth > m_limits.depth) {
      m_result.shape.depth = level + more.depth;
      return refuse(PropertyListRefusal::kTooDeep, m_limits.depth);
    }
    return withinLimits(tally, xmlsize::frame() + writtenOf(*parent, level - 1));
  }

  bool withinLimits(const Tally& tally, uint64_t written) {
    const std::pair<uint64_t, uint64_t> counts[] = {
        {tally.nodes, m_nodes}, {tally.bytes, m_copied}, {written, m_written}, {tally.steps, m_steps}};
    const PropertyListRefusal refusals[] = {PropertyListRefusal::kTooManyNodes, PropertyListRefusal::kTooManyBytes,
                                            PropertyListRefusal::kTooMuchWritten, PropertyListRefusal::kTooManySteps};
    for (size_t i = 0; i < std::size(counts); ++i) {
      if (counts[i].first <= counts[i].second) continue;
      m_result.shape = shapeOf(tally, written);
      return refuse(refusals[i], counts[i].second);
    }
    return true;
  }

  static PropertyListShape shapeOf(const Tally& tally, uint64_t written) {
    return {tally.nodes, tally.bytes, written, tally.depth, tally.steps, tally.keys};
  }

  // Counts the tree under the root once for each object: an array or dictionary is counted when its last child
  // is, its tally kept for every other reference to it. Every reference read is at least one node of the tree, so
  // the work stops within the limit however the objects share their bytes.
  bool follow() {
    m_slot.assign(m_objectCount, kUnseen);
    std::vector<Frame> path;
    Counted counted;
    Step step = count(m_root, false, &path, &counted);
    for (;;) {
      if (step == Step::kRefused) return false;
      if (step == Step::kCounted) {
        if (path.empty()) {
          const uint64_t written = xmlsize::frame() + counted.tally.lines.at(0) + dataLinesAt(counted, 0);
          if (!withinLimits(counted.tally, written)) return false;
          m_result.shape = shapeOf(counted.tally, written);
          return true;
        }
        Frame& parent = path.back();
        if (parent.next <= parent.tallied && !add(&parent, path.size(), counted)) return false;
      }
      Frame& top = path.back();
      if (top.next < top.children.size()) {
        const bool asKey = top.next < top.keys;
        step = count(top.children[top.next++], asKey, &path, &counted);
        continue;
      }
      counted = finish(top);
      path.pop_back();
      step = Step::kCounted;
    }
  }

  // A frame whose children are all counted: its tally, kept for the other references to it.
  Counted finish(const Frame& frame) {
    Counted counted{frame.tally, std::nullopt};
    if (std::any_of(frame.data.begin(), frame.data.end(), [](uint64_t lines) { return lines != 0; })) {
      m_dataLines.push_back(frame.data);
      counted.tally.data = static_cast<uint32_t>(m_dataLines.size());
    }
    m_tallies.push_back(counted.tally);
    m_slot[frame.index] = static_cast<uint32_t>(m_tallies.size());
    return counted;
  }

  // Counts the object `index`: a leaf or an array or dictionary already counted at once (kCounted, in *counted),
  // another array or dictionary by opening a frame for it (kOpened).
  Step count(uint64_t index, bool asKey, std::vector<Frame>* path, Counted* counted) {
    if (m_slot[index] == kOpen) return refused(PropertyListRefusal::kMalformed);  // a cycle
    if (m_slot[index] != kUnseen) {
      *counted = Counted{m_tallies[m_slot[index] - 1], std::nullopt};
      return Step::kCounted;
    }
    auto head = headOf(index);
    if (!head) return refused(PropertyListRefusal::kMalformed);
    if (!isContainer(head->kind))
      return leafTally(*head, asKey, counted) ? Step::kCounted : refused(PropertyListRefusal::kMalformed);
    if (path->size() >= m_limits.depth) {
      m_result.shape.depth = path->size() + 1;
      return refused(PropertyListRefusal::kTooDeep, m_limits.depth);
    }
    Frame frame;
    frame.index = index;
    if (!readReferences(*head, &frame.children)) return Step::kRefused;
    frame.tallied = frame.children.size();
    if (head->kind == kDictionary && !checkKeys(index, *head, &frame)) return Step::kRefused;
    frame.tally.nodes = 1;
    frame.tally.depth = 1;
    frame.tally.lines = xmlsize::container(head->kind == kDictionary, frame.tallied == 0);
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
    if (m_referencesRead > m_nodes) {
      m_result.shape.nodes = m_referencesRead;
      return refuse(PropertyListRefusal::kTooManyNodes, m_nodes);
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
  // rewrite, with its first place and its last value, and the frame's children become the pairs kept, then the
  // values replaced. The steps libplist takes to place the keys kept, as it reads the list written as XML, and their
  // share of PropertyListShape::keys, go to the frame's tally. Other names for the same bytes are checked once.
  bool checkKeys(uint64_t index, const Head& head, Frame* frame) {
    auto [checked, first] = m_dictionaryAt.emplace(std::pair(head.contents, head.count), Checked{});
    if (first && !checkKeyTexts(index, head, frame->children, &checked->second)) return false;
    frame->tally.steps = checked->second.steps;
    frame->tally.keys = checked->second.keys;
    frame->keys = head.count;
    if (checked->second.rewrite == kNoRewrite) return true;
    Rewrite& rewrite = m_rewrites[checked->second.rewrite];
    if (!first) rewrite.indexes.push_back(index);
    std::vector<uint64_t> children;
    for (const Pair& pair : rewrite.pairs) children.push_back(pair.key);
    for (const Pair& pair : rewrite.pairs) children.push_back(pair.value);
    frame->keys = rewrite.pairs.size();
    frame->tallied = children.size();
    children.insert(children.end(), rewrite.replaced.begin(), rewrite.replaced.end());
    frame->children = std::move(children);
    return true;
  }

  bool checkKeyTexts(uint64_t index, const Head& head, const std::vector<uint64_t>& references, Checked* checked) {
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
    std::vector<uint64_t> replaced;
    for (size_t run = 0, end = 0; run < order.size(); run = end) {
      for (end = run + 1; end < order.size() && texts[order[end]] == texts[order[run]];) ++end;
      lastValue[order[run]] = references[head.count + order[end - 1]];
      for (size_t given = run; given + 1 < end; ++given) replaced.push_back(references[head.count + order[given]]);
    }
    std::vector<Pair> kept;
    DictionarySteps placed;
    for (uint32_t i = 0; i < texts.size(); ++i) {
      if (lastValue[i] == kNone) continue;
      kept.push_back({references[i], lastValue[i]});
      checked->keys += texts[i].size() + kKeyWrittenAtLeast;
      if (index == m_root) m_rootMembers.emplace_back(texts[i], lastValue[i]);
      checked->steps += placed.placeNew(texts[i]);
      if (checked->steps > m_steps) {
        m_result.shape.steps = checked->steps;
        return refuse(PropertyListRefusal::kTooManySteps, m_steps);
      }
    }
    if (kept.size() < head.count) {
      checked->rewrite = m_rewrites.size();
      m_rewrites.push_back({{index}, std::move(kept), std::move(replaced)});
    }
    return true;
  }

  // A key's text, as libplist reads it: an ASCII key's bytes in the list, a UTF-16 key's converted into
  // `converted`. Each is a node of the tree, so the bytes read stay within the limit on the tree's.
  std::optional<std::string_view> keyText(uint64_t index, std::deque<std::string>* converted) {
    auto head = headOf(index);
    std::optional<std::pair<uint64_t, uint64_t>> extent;
    // libplist takes only a text for a key.
    if (head && (head->kind == kAscii || head->kind == kUtf16)) extent = leafExtent(*head);
    if (!extent) {
      refuse(PropertyListRefusal::kMalformed);
      return std::nullopt;
    }
    m_keyBytesRead += extent->second;
    if (m_keyBytesRead > m_copied) {
      m_result.shape.bytes = m_keyBytesRead;
      refuse(PropertyListRefusal::kTooManyBytes, m_copied);
      return std::nullopt;
    }
    const char* begin = m_bytes.data() + head->contents;
    std::string_view text(begin, head->count);
    if (head->kind == kUtf16) text = converted->emplace_back(utf8OfUtf16(begin, head->count));
    if (text.find('\0') == std::string_view::npos) return text;
    refuse(PropertyListRefusal::kZeroInKey);
    return std::nullopt;
  }

  // Keys cost steps: a list is allowed them for each byte of its keys as written, when those are fewer than the
  // bytes of the file (a file padded with texts or data grows no allowance).
  bool stepsWithinKeysAllowance() {
    const uint64_t allowed = m_limits.steps.forBytes(std::min<uint64_t>(m_bytes.size(), m_result.shape.keys));
    return m_result.shape.steps <= allowed || refuse(PropertyListRefusal::kTooManySteps, allowed);
  }

  // The keys of the top dictionary whose values hold a date XML cannot hold as it is.
  void noteUnwritableDates() {
    m_result.datesLookedAt = true;
    for (const auto& [key, value] : m_rootMembers) {
      const bool unwritable = m_slot[value] != kUnseen ? m_tallies[m_slot[value] - 1].unwritableDate : leafDate(value);
      if (unwritable) m_result.keysHoldingUnwritableDates.push_back(key);
    }
  }

  // A leaf (already checked) that is a date written as another, or as none.
  bool leafDate(uint64_t index) {
    const auto head = headOf(index);
    if (!head || head->kind != kDate) return false;
    bool unwritable = false;
    dateLines(realAt(head->contents, 8), &unwritable);
    return unwritable;
  }

  // The list again, each dictionary that repeats a key written anew after the objects, with each key once, and a
  // new offset table, as narrow as its offsets allow, pointing at them.
  void rewriteRepeatedKeys() {
    if (m_rewrites.empty()) return;
    std::vector<Pair> moved;  // an object's index, and its new offset
    std::string& out = m_result.rewritten;
    out.assign(m_bytes, 0, m_table);
    for (const Rewrite& rewrite : m_rewrites) {
      for (uint64_t index : rewrite.indexes) moved.push_back({index, out.size()});
      appendDictionary(&out, rewrite.pairs);
    }
    std::sort(moved.begin(), moved.end(), [](const Pair& a, const Pair& b) { return a.key < b.key; });
    const uint64_t table = out.size();
    const size_t width = widthOf(table);
    out.reserve(table + m_objectCount * width + kTrailerBytes);
    auto next = moved.begin();
    for (uint64_t i = 0; i < m_objectCount; ++i) {
      const bool isMoved = next != moved.end() && next->key == i;
      appendNumber(&out, isMoved ? next->value : offsetOf(i), width);
      if (isMoved) ++next;
    }
    out.append(m_bytes, m_bytes.size() - kTrailerBytes, 6);
    out += {static_cast<char>(width), static_cast<char>(m_refWidth)};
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
  // The limits for the file's size; the steps allowed before the keys' share is known.
  const uint64_t m_nodes;
  const uint64_t m_copied;
  const uint64_t m_written;
  const uint64_t m_steps;
  CheckedPropertyList m_result;
  uint64_t m_offsetWidth = 0;
  uint64_t m_refWidth = 0;
  uint64_t m_objectCount = 0;
  uint64_t m_root = 0;
  uint64_t m_table = 0;
  std::vector<uint32_t> m_slot;
  std::vector<Tally> m_tallies;        // of the arrays and dictionaries counted
  std::vector<DataLines> m_dataLines;  // of those holding data
  uint64_t m_referencesRead = 0;
  uint64_t m_keyBytesRead = 0;
  std::vector<Rewrite> m_rewrites;
  // Where each dictionary checked begins, and its count of pairs.
  std::map<std::pair<uint64_t, uint64_t>, Checked> m_dictionaryAt;
  std::vector<std::pair<std::string, uint64_t>> m_rootMembers;  // the top dictionary's keys kept, and their values
  std::unordered_map<uint64_t, uint64_t> m_farDateLengths;     // the text of a date far away, by its bits
};

}  // namespace

CheckedPropertyList checkBinaryPropertyList(const std::string& bytes, const PropertyListLimits& limits) {
  return BinaryListCheck(bytes, limits).run();
}

}  // namespace zrplatform
