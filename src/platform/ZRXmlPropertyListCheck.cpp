#include "ZRXmlPropertyListCheck.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ZRDictionarySteps.h"

namespace zrplatform {

namespace {

// A text is cut before an entity that lies this far past the start of its part, when the part holds one already.
constexpr size_t kEntityPartBytes = 128;
constexpr std::string_view kPartBreak = "<!---->";  // an empty comment: the reader joins the text on either side
// A key's share of PropertyListShape::keys beside its text: "<key></key>", "<true/>" and their two line ends.
constexpr uint64_t kKeyWrittenAtLeast = 20;

// "#65;" or "#x41;" (the entity with its ';') as UTF-8, as the reader reads one: with strtoull, up to the ';'.
std::optional<std::string> numberedCharacter(const std::string& entity) {
  const size_t length = entity.size() - 1;
  const bool hex = entity[1] == 'x' || entity[1] == 'X';
  if (length > 8 || length < (hex ? 3u : 2u)) return std::nullopt;
  char* end = nullptr;
  const unsigned long long value = strtoull(entity.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
  if (value == 0 || value > 0x10ffff || end != entity.c_str() + length) return std::nullopt;
  if (value >= 0x10000)
    return std::string{static_cast<char>(0xf0 + ((value >> 18) & 0x7)),
                       static_cast<char>(0x80 + ((value >> 12) & 0x3f)),
                       static_cast<char>(0x80 + ((value >> 6) & 0x3f)), static_cast<char>(0x80 + (value & 0x3f))};
  if (value >= 0x800)
    return std::string{static_cast<char>(0xe0 + ((value >> 12) & 0xf)), static_cast<char>(0x80 + ((value >> 6) & 0x3f)),
                       static_cast<char>(0x80 + (value & 0x3f))};
  if (value >= 0x80)
    return std::string{static_cast<char>(0xc0 + ((value >> 6) & 0x1f)), static_cast<char>(0x80 + (value & 0x3f))};
  return std::string(1, static_cast<char>(value));
}

// The reader's unescaping of a part of a text, in one pass: an entity is "&", then a name that begins with amp,
// apos, quot, lt or gt, or '#' and a number, then ';'. It looks at every character but the last. False where the
// reader refuses the text.
bool unescape(std::string* text) {
  const std::string& in = *text;
  std::string out;
  size_t at = 0;
  while (in.size() - at >= 2) {
    if (in[at] != '&') {
      out += in[at++];
      continue;
    }
    const size_t end = in.find(';', at);
    const size_t name = at + 1;
    if (end == std::string::npos || end == name) return false;
    auto named = [&](std::string_view entity) { return in.compare(name, entity.size(), entity) == 0; };
    if (named("amp")) {
      out += '&';
    } else if (named("apos")) {
      out += '\'';
    } else if (named("quot")) {
      out += '"';
    } else if (named("lt")) {
      out += '<';
    } else if (named("gt")) {
      out += '>';
    } else if (in[name] == '#') {
      auto character = numberedCharacter(in.substr(name, end + 1 - name));
      if (!character) return false;
      out += *character;
    } else {
      return false;
    }
    at = end + 1;
  }
  out.append(in, at, std::string::npos);
  *text = std::move(out);
  return true;
}

// libplist's XML reader reduced to what shapes the tree and costs it time: where each tag begins and ends, the
// texts and comments it passes over, the arrays and dictionaries it opens and closes, the keys it places, and
// where it stops (at a fault, or once the top array or dictionary is closed). Each step is the reader's own, so no
// tag it reads is missed; past the few faults the reader stops at and this check does not look for (an unknown
// entity in a text), the check goes on and can only count more than the reader would.
class XmlListCheck {
 public:
  XmlListCheck(const std::string& bytes, const PropertyListLimits& limits)
      : m_bytes(bytes),
        m_at(bytes.data()),
        m_end(bytes.data() + bytes.size()),
        m_limits(limits),
        m_steps(limits.steps.forBytes(bytes.size())) {}

  CheckedPropertyList run() {
    while (step()) {
    }
    closeOpenContainers();
    if (m_result.refusal != PropertyListRefusal::kNone || !stepsWithinKeysAllowance()) return std::move(m_result);
    if (!m_breaks.empty()) breakLongTexts();
    return std::move(m_result);
  }

 private:
  // A run of a text between comments and character data sections, as the reader joins them.
  struct Part {
    const char* begin;
    size_t length;
    bool characterData;
  };
  // A key of a dictionary: the place it was first given, and its value's share of PropertyListShape::keys.
  struct Member {
    size_t place;
    uint64_t valueKeys = 0;
  };
  struct Parent {
    char kind;  // 'd' or 'a'
    DictionarySteps steps;
    std::map<std::string, Member> places;  // a dictionary's keys
    uint64_t keys = 0;                     // its share of PropertyListShape::keys
    Member* owner = nullptr;               // the member of a dictionary whose value it is
  };

  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  bool refuse(PropertyListRefusal why, uint64_t limit) {
    m_result.refusal = why;
    m_result.limit = limit;
    return false;
  }

  void skipSpace() {
    while (m_at < m_end && isSpace(*m_at)) ++m_at;
  }

  bool matches(std::string_view text) const {
    return static_cast<size_t>(m_end - m_at) >= text.size() && memcmp(m_at, text.data(), text.size()) == 0;
  }

  // The next `c`, past texts in double quotes when `skipQuotes`, or the end.
  void findChar(char c, bool skipQuotes) {
    while (m_at < m_end && *m_at != c) {
      if (skipQuotes && c != '"' && *m_at == '"' && !skipQuoted()) return;
      ++m_at;
    }
  }

  // From an opening double quote to its closing one; false at the end.
  bool skipQuoted() {
    ++m_at;
    findChar('"', false);
    return m_at < m_end;
  }

  // The first place where `text` begins, searched up to the last place it fits but one; the caller checks the
  // place the search stops at, the last included.
  void findText(std::string_view text, bool skipQuotes) {
    while (static_cast<size_t>(m_end - m_at) > text.size()) {
      if (memcmp(m_at, text.data(), text.size()) == 0) return;
      if (skipQuotes && *m_at == '"' && !skipQuoted()) return;
      ++m_at;
    }
  }

  // The next of `chars`, past texts in double quotes when `skipQuotes`, or the end.
  void findNext(std::string_view chars, bool skipQuotes) {
    while (m_at < m_end) {
      if (skipQuotes && *m_at == '"' && !skipQuoted()) return;
      if (chars.find(*m_at) != std::string_view::npos) return;
      ++m_at;
    }
  }

  // One turn of the reader's loop: a tag, a comment or a document type. False where the reader stops.
  bool step() {
    skipSpace();
    if (m_at >= m_end || *m_at != '<') return false;
    if (++m_at >= m_end) return false;
    if (*m_at == '?') {
      findText("?>", true);
      if (!matches("?>")) return false;
      m_at += 2;
      return true;
    }
    if (*m_at == '!') return special();
    return tag();
  }

  bool special() {
    if (m_end - m_at > 3 && matches("!--")) {
      m_at += 3;
      findText("-->", false);
      if (!matches("-->")) return false;
      m_at += 3;
      return true;
    }
    if (m_end - m_at <= 8 || !matches("!DOCTYPE")) return false;
    m_at += 8;
    bool embedded = false;
    while (m_at < m_end) {
      findNext(" \t\r\n[>", true);
      if (m_at >= m_end) return false;
      if (*m_at == '[') {
        embedded = true;
        break;
      }
      if (*m_at == '>') {
        ++m_at;
        break;
      }
      skipSpace();
    }
    if (!embedded) return true;
    findText("]>", true);
    if (!matches("]>")) return false;
    m_at += 2;
    return true;
  }

  bool tag() {
    const char* begin = m_at;
    findNext(" \r\n\t<>", false);
    if (m_at >= m_end) return false;
    const size_t length = static_cast<size_t>(m_at - begin);
    std::string_view name(begin, length);
    if (*m_at != '>') findNext("<>", true);
    if (m_at >= m_end || *m_at != '>') return false;
    const bool empty = m_at[-1] == '/';
    if (empty) name = name.substr(0, static_cast<size_t>(m_at - begin - 1));
    ++m_at;
    name = name.substr(0, name.find('\0'));  // the reader keeps the name as a C string
    if (name == "plist") return openPlist(empty);
    if (name == "/plist") return closePlist();
    m_hasContent = true;
    if (name == "key" && !empty && !m_keyName && !m_parents.empty() && m_parents.back().kind == 'd')
      return readKeyName(length);
    const bool goesOn = node(name, length, empty);
    m_keyName.reset();
    return goesOn;
  }

  bool node(std::string_view name, size_t length, bool empty) {
    if (name == "dict" || name == "array") {
      const bool top = !m_haveTop;
      return attach(true) && openContainer(name[0], empty, top, m_attachedTo);
    }
    if (name == "integer" || name == "real" || name == "data" || name == "date")
      return (empty || textUntilClosing(name, length, true, nullptr)) && attach(false);
    if (name == "string" || name == "key")
      return (empty || textUntilClosing(name, length, false, nullptr)) && attach(false);
    if (name == "true" || name == "false") {
      // The reader keeps the value even when what follows it is not its closing tag, and stops after it.
      const bool closed = empty || textUntilClosing(name, length, true, nullptr);
      return attach(false) && closed;
    }
    if (!name.empty() && name[0] == '/') return closeContainer(name.substr(1));
    return false;
  }

  bool openPlist(bool empty) {
    m_hasContent = false;
    if (empty || (m_path.empty() && m_haveTop)) return false;
    m_path.push_back('p');
    return true;
  }

  bool closePlist() {
    if (!m_hasContent || m_path.empty() || m_path.back() != 'p') return false;
    m_path.pop_back();
    return true;
  }

  // A new node joins its parent, under the key name in a dictionary (m_attachedTo), or is the top node: a top node
  // that holds no other ends the reading. A key given again keeps its place, and its value's keys go.
  bool attach(bool container) {
    m_attachedTo = nullptr;
    if (!m_haveTop) {
      m_haveTop = true;
      return container;
    }
    Parent& parent = m_parents.back();
    if (parent.kind != 'd') return true;
    if (!m_keyName) return false;  // a value without its key
    auto [member, added] = parent.places.emplace(*m_keyName, Member{parent.places.size()});
    m_attachedTo = &member->second;
    if (added) {
      parent.keys += m_keyName->size() + kKeyWrittenAtLeast;
      m_result.shape.steps += parent.steps.placeNew(*m_keyName);
    } else {
      parent.keys -= member->second.valueKeys;
      member->second.valueKeys = 0;
      m_result.shape.steps += parent.steps.replace(*m_keyName, member->second.place);
    }
    return m_result.shape.steps <= m_steps || refuse(PropertyListRefusal::kTooManySteps, m_steps);
  }

  // The top node is the parent of the nodes after it, even when it was written empty.
  bool openContainer(char kind, bool empty, bool top, Member* owner) {
    const uint64_t level = m_parents.size() + 1;
    m_result.shape.depth = std::max(m_result.shape.depth, level);
    if (level > m_limits.depth) return refuse(PropertyListRefusal::kTooDeep, m_limits.depth);
    if (!empty) m_path.push_back(kind);
    if (!empty || top) m_parents.push_back(Parent{kind, {}, {}, 0, owner});
    return true;
  }

  // The reader stops once its top node is closed.
  bool closeContainer(std::string_view name) {
    if (m_path.empty() || m_path.back() == 'p' || name != (m_path.back() == 'd' ? "dict" : "array")) return false;
    m_path.pop_back();
    closeParent();
    return !m_parents.empty();
  }

  // The innermost node that others join is complete: its keys are its parent's, or the tree's.
  void closeParent() {
    const uint64_t keys = m_parents.back().keys;
    Member* owner = m_parents.back().owner;
    m_parents.pop_back();
    if (m_parents.empty()) {
      m_result.shape.keys = keys;
      return;
    }
    m_parents.back().keys += keys;
    if (owner) owner->valueKeys = keys;
  }

  // Where the reader stopped with nodes still open (a top written empty, the end of the text).
  void closeOpenContainers() {
    while (!m_parents.empty()) closeParent();
  }

  // Keys cost steps: a list is allowed them for each byte of its keys as written, when those are fewer than the
  // bytes of the file (comments, spaces and padding in texts or data grow no allowance).
  bool stepsWithinKeysAllowance() {
    const uint64_t allowed = m_limits.steps.forBytes(std::min<uint64_t>(m_bytes.size(), m_result.shape.keys));
    return m_result.shape.steps <= allowed || refuse(PropertyListRefusal::kTooManySteps, allowed);
  }

  // A key's text, unescaped, as the name of the value that follows: up to its first zero byte, as the reader
  // keeps it.
  bool readKeyName(size_t length) {
    std::vector<Part> parts;
    if (!textUntilClosing("key", length, false, &parts)) return false;
    std::string name;
    for (const Part& part : parts) {
      std::string text(part.begin, part.length);
      // The reader copies a part as a C string into a buffer of its length.
      const size_t zero = text.find('\0');
      if (zero != std::string::npos) std::fill(text.begin() + static_cast<std::ptrdiff_t>(zero), text.end(), '\0');
      if (!part.characterData && !unescape(&text)) return false;
      name += text;
    }
    m_keyName = name.substr(0, name.find('\0'));
    return true;
  }

  // A value's text, with its comments and character data sections, up to its closing tag, which names the tag
  // again. The parts of a text or key (whose entities the reader unescapes) are noted for breaking.
  bool textUntilClosing(std::string_view name, size_t length, bool skipSpaceFirst, std::vector<Part>* parts) {
    const bool unescapes = name == "string" || name == "key";
    auto addPart = [&](const char* begin, const char* end, bool characterData) {
      if (parts) parts->push_back({begin, static_cast<size_t>(end - begin), characterData});
      if (unescapes && !characterData) noteBreaks(begin, end);
    };
    if (skipSpaceFirst) skipSpace();
    for (;;) {
      const char* text = m_at;
      findChar('<', false);
      const char* textEnd = m_at;
      if (m_at >= m_end || ++m_at >= m_end) return false;
      if (*m_at == '/') {
        if (textEnd > text) addPart(text, textEnd, false);
        break;
      }
      if (*m_at != '!' || ++m_at >= m_end - 1) return false;
      if (m_at[0] == '-' && m_at[1] == '-') {
        addPart(text, textEnd, false);
        m_at += 2;
        findText("-->", false);
        if (!matches("-->")) return false;
        m_at += 3;
        continue;
      }
      if (*m_at != '[' || ++m_at >= m_end - 8 || !matches("CDATA[")) return false;
      if (textEnd > text) addPart(text, textEnd, false);
      m_at += 6;
      const char* data = m_at;
      findText("]]>", false);
      if (!matches("]]>")) return false;
      addPart(data, m_at, true);
      m_at += 3;
    }
    ++m_at;
    if (static_cast<size_t>(m_end - m_at) <= length || !closingNameMatches(name, length)) return false;
    m_at += length;
    skipSpace();
    if (m_at >= m_end || *m_at != '>') return false;
    ++m_at;
    return true;
  }

  // The reader compares the closing tag's first `length` bytes with the name as C strings.
  bool closingNameMatches(std::string_view name, size_t length) const {
    for (size_t i = 0; i < length; ++i) {
      const char expected = i < name.size() ? name[i] : '\0';
      if (m_at[i] != expected) return false;
      if (expected == '\0') return true;
    }
    return true;
  }

  // The reader moves the rest of a part for each entity it unescapes: a part is ended before an entity that lies
  // far into it, when the part holds one already. An entity runs from its '&' to the next ';', as the reader reads
  // it, and is never cut; nothing after a zero byte is cut, as the reader copies a part up to its first one.
  void noteBreaks(const char* begin, const char* end) {
    const char* partStart = begin;
    bool inEntity = false, holdsEntity = false;
    end = std::find(begin, end, '\0');
    for (const char* at = begin; at < end; ++at) {
      if (inEntity) {
        inEntity = *at != ';';
        continue;
      }
      if (*at != '&') continue;
      if (holdsEntity && static_cast<size_t>(at - partStart) >= kEntityPartBytes) {
        m_breaks.push_back(static_cast<size_t>(at - m_bytes.data()));
        partStart = at;
      }
      inEntity = holdsEntity = true;
    }
  }

  void breakLongTexts() {
    std::string& out = m_result.rewritten;
    out.reserve(m_bytes.size() + m_breaks.size() * kPartBreak.size());
    size_t copied = 0;
    for (size_t at : m_breaks) {
      out.append(m_bytes, copied, at - copied);
      out += kPartBreak;
      copied = at;
    }
    out.append(m_bytes, copied, std::string::npos);
  }

  const std::string& m_bytes;
  const char* m_at;
  const char* m_end;
  const PropertyListLimits m_limits;
  const uint64_t m_steps;  // allowed before the keys' share is known
  CheckedPropertyList m_result;
  std::vector<char> m_path;       // the reader's open tags: 'p' plist, 'd' dict, 'a' array
  std::vector<Parent> m_parents;  // the nodes new ones join, the top first
  std::optional<std::string> m_keyName;
  Member* m_attachedTo = nullptr;  // the member the node attached last is the value of
  bool m_haveTop = false;
  bool m_hasContent = false;
  std::vector<size_t> m_breaks;  // where texts are cut, in order
};

}  // namespace

CheckedPropertyList checkXmlPropertyList(const std::string& bytes, const PropertyListLimits& limits) {
  return XmlListCheck(bytes, limits).run();
}

}  // namespace zrplatform
