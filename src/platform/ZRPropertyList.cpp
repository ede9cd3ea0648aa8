/*
 * Wraps libplist trees so that the rest of the program reads property lists only through a byte
 * check and reads values with conversions between kinds. The free helpers walk dictionaries and
 * arrays one step at a time and write XML. parsePropertyListTree checks the bytes, hands libplist
 * the rewritten bytes when the check produced them, and returns the tree. PropertyList owns a
 * top-level dictionary root together with the check's date findings. Those findings, plus a scan
 * of texts and dates, let removeUnwritable drop values that would not read back from XML, and set
 * and remove erase the finding for the key they touch.
 */
#include "ZRPropertyList.h"

#include <plist/plist.h>

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "ZRPropertyListCheck.h"
#include "ZRPropertyListDate.h"

namespace zrplatform {

std::optional<std::string> propertyListText(void* node) {
  uint64_t length = 0;
  const char* value = plist_get_string_ptr(node, &length);
  // When libplist gives no pointer, the answer is an empty text rather than nothing; the zero-byte
  // search relies on libplist's own length, not on strlen.
  if (!value) return std::string();
  std::string text(value, static_cast<size_t>(length));
  if (text.find('\0') != std::string::npos) return std::nullopt;
  return text;
}

bool forEachDictionaryMember(void* dict, const std::function<bool(const std::string& key, void* value)>& member) {
  if (!dict || plist_get_node_type(dict) != PLIST_DICT) return false;
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(dict, &it);
  bool ok = true;
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(dict, it, &key, &value);
    // A null value marks the end; the key of that last call is still libplist's allocation and is
    // freed.
    if (!value) {
      free(key);
      break;
    }
    // A null key becomes the empty text, so `member` always receives a string.
    const std::string text = key ? key : "";
    free(key);
    ok = member(text, value);
    if (!ok) break;
  }
  // The iterator is freed whether the walk finished or a call stopped it early.
  free(it);
  return ok;
}

bool forEachArrayItem(void* array, const std::function<bool(void* item)>& item) {
  if (!array || plist_get_node_type(array) != PLIST_ARRAY) return false;
  plist_array_iter it = nullptr;
  plist_array_new_iter(array, &it);
  bool ok = true;
  for (;;) {
    plist_t value = nullptr;
    plist_array_next_item(array, it, &value);
    // A null item marks the end of the array.
    if (!value) break;
    ok = item(value);
    if (!ok) break;
  }
  free(it);
  return ok;
}

std::string propertyListXml(void* root) {
  char* text = nullptr;
  uint32_t length = 0;
  plist_to_xml(static_cast<plist_t>(root), &text, &length);
  // When libplist hands back no text the result is empty; the explicit length copies exactly the
  // bytes written.
  std::string result = text ? std::string(text, length) : std::string();
  plist_to_xml_free(text);
  return result;
}

void PropertyListTreeFree::operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }

namespace {

// Calls `visit` with every node of the tree under `root` (root first), without recursion: a list may nest deeply.
template <class Visit>
void eachNode(plist_t root, Visit visit) {
  // An explicit stack stands in for the call stack; children are pushed in order and popped
  // last-first, so the visiting order is not the file's order, which the one caller here does not
  // need since it only ORs results. Each forEach call does nothing on a node of the other type.
  std::vector<plist_t> waiting{root};
  while (!waiting.empty()) {
    plist_t node = waiting.back();
    waiting.pop_back();
    visit(node);
    forEachArrayItem(node, [&](void* item) {
      waiting.push_back(static_cast<plist_t>(item));
      return true;
    });
    forEachDictionaryMember(node, [&](const std::string&, void* value) {
      waiting.push_back(static_cast<plist_t>(value));
      return true;
    });
  }
}


// A date the XML writer writes as a text that reads back as the same date (ZRPropertyListDate.h). libplist gives
// a date's seconds only as 32 bits, a date farther than 68 years from 2001 as the lowest or highest of them (its
// conversion overflows): a date within that range writes back; the year of one farther is read off the date written
// alone (a list read from XML holds no more dates than a seventh of its bytes; a binary list's were judged by the
// check, however many references share them).
bool dateWritesBack(plist_t date) {
  int32_t seconds = 0, microseconds = 0;
  plist_get_date_val(date, &seconds, &microseconds);
  // Only the two saturated values need the written text; any other second count came from a date
  // in range and writes back.
  if (seconds > INT32_MIN && seconds < INT32_MAX) return true;
  const std::string written = propertyListXml(date);
  const size_t text = written.find("<date>");
  if (text == std::string::npos) return false;  // "<date/>"
  // The 6 skips "<date>", and strtoll reads the number at the start of the text, stopping at the
  // dash after the year, so a text beginning "2140-01-01" gives 2140.
  return dateYearReadsBack(strtoll(written.c_str() + text + 6, nullptr, 10));
}

bool holdsZeroByte(plist_t text) {
  uint64_t length = 0;
  const char* value = plist_get_string_ptr(text, &length);
  return value && memchr(value, '\0', length) != nullptr;
}

// libplist keeps integers as 64 bits read either as signed or, above the signed range, as unsigned; the two differ
// only in the width the node records, which a value comparison includes.
bool aboveSignedRange(plist_t node, uint64_t value) {
  // Bits up to INT64_MAX mean the same number either way. Above that, the node counts as unsigned
  // only when it differs from a fresh plist_new_uint node. setInteger(-1) stores its bits through
  // plist_new_uint, so it compares equal here and reads back as -1.
  if (value <= static_cast<uint64_t>(INT64_MAX)) return false;
  plist_t asSigned = plist_new_uint(value);
  bool same = plist_compare_node_value(node, asSigned);
  plist_free(asSigned);
  return !same;
}

// A real number as a whole number (truncated toward zero), when it is finite and within range.
std::optional<int64_t> wholeNumber(double value) {
  // -2^63 fits and 2^63 does not, hence the asymmetric bounds. NaN and infinities give nothing;
  // 3.9 gives 3 and -3.9 gives -3.
  if (!std::isfinite(value) || value < -0x1p63 || value >= 0x1p63) return std::nullopt;
  return static_cast<int64_t>(value);
}

}  // namespace

PropertyList::~PropertyList() {
  if (m_root) plist_free(static_cast<plist_t>(m_root));
}

// The moved-from list is left with no root, so its destructor frees nothing.
PropertyList::PropertyList(PropertyList&& other) noexcept
    : m_root(std::exchange(other.m_root, nullptr)),
      m_datesLookedAt(other.m_datesLookedAt),
      m_keysHoldingUnwritableDates(std::move(other.m_keysHoldingUnwritableDates)) {}

PropertyList& PropertyList::operator=(PropertyList&& other) noexcept {
  // Swapping hands the old tree to `other`, which frees it when it is destroyed.
  std::swap(m_root, other.m_root);
  std::swap(m_datesLookedAt, other.m_datesLookedAt);
  std::swap(m_keysHoldingUnwritableDates, other.m_keysHoldingUnwritableDates);
  return *this;
}

PropertyListTree parsePropertyListTree(const std::string& bytes, std::string* refusal, CheckedPropertyList* checked) {
  // libplist takes a 32-bit length, so empty or larger input is null without a refusal text; load
  // then reports that it is not a property list.
  if (bytes.empty() || bytes.size() > UINT32_MAX) return nullptr;
  CheckedPropertyList found = checkPropertyList(bytes);
  if (found.refusal != PropertyListRefusal::kNone) {
    if (refusal) *refusal = describeRefusal(found);
    return nullptr;
  }
  const std::string& read = found.rewritten.empty() ? bytes : found.rewritten;
  // The rewritten bytes can be longer than the input, so the bound is checked again.
  if (read.size() > UINT32_MAX) return nullptr;
  plist_t root = nullptr;
  plist_from_memory(read.data(), static_cast<uint32_t>(read.size()), &root);
  // *checked is filled even when libplist built no root.
  if (checked) *checked = std::move(found);
  return PropertyListTree(root);
}

PropertyList PropertyList::parse(const std::string& bytes, std::string* refusal) {
  PropertyList list;
  CheckedPropertyList checked;
  PropertyListTree root = parsePropertyListTree(bytes, refusal, &checked);
  // A root that is not a dictionary is freed here by the tree's deleter, and the list stays
  // invalid.
  if (!root || plist_get_node_type(static_cast<plist_t>(root.get())) != PLIST_DICT) return list;
  list.m_root = root.release();
  list.m_datesLookedAt = checked.datesLookedAt;
  list.m_keysHoldingUnwritableDates.insert(checked.keysHoldingUnwritableDates.begin(),
                                           checked.keysHoldingUnwritableDates.end());
  return list;
}

PropertyList PropertyList::dictionary() {
  PropertyList list;
  list.m_root = plist_new_dict();
  return list;
}

PropertyList PropertyList::load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return {};
  }
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::string refusal;
  PropertyList list = parse(bytes.str(), &refusal);
  // An empty refusal means the check passed but libplist read nothing usable, or the top is not a
  // dictionary.
  if (!list.valid() && error)
    *error = refusal.empty() ? path + " is not a property list with a dictionary at its top"
                             : path + " is refused: " + refusal;
  return list;
}

void* PropertyList::item(const std::string& key) const {
  return m_root ? plist_dict_get_item(static_cast<plist_t>(m_root), key.c_str()) : nullptr;
}

void PropertyList::set(const std::string& key, void* node) {
  // The check's date finding described the old value, not the one set now.
  m_keysHoldingUnwritableDates.erase(key);
  if (!m_root) m_root = plist_new_dict();
  plist_dict_set_item(static_cast<plist_t>(m_root), key.c_str(), static_cast<plist_t>(node));
}

void PropertyList::setString(const std::string& key, const std::string& value) {
  set(key, plist_new_string(value.c_str()));
}

// Negative numbers keep their two's-complement bits, which integer() reads back as they were.
void PropertyList::setInteger(const std::string& key, int64_t value) {
  set(key, plist_new_uint(static_cast<uint64_t>(value)));
}

void PropertyList::setBoolean(const std::string& key, bool value) { set(key, plist_new_bool(value ? 1 : 0)); }

void PropertyList::setReal(const std::string& key, double value) { set(key, plist_new_real(value)); }

void PropertyList::remove(const std::string& key) {
  m_keysHoldingUnwritableDates.erase(key);
  // contains() also covers a null root, so no libplist call is made on one.
  if (contains(key)) plist_dict_remove_item(static_cast<plist_t>(m_root), key.c_str());
}

bool PropertyList::holdsUnwritable(const std::string& key, void* value) const {
  // A key named by the check needs no walk. Dates are judged node by node only when the check did
  // not look at them, which is the case for a list read from XML, built with the setters, or
  // copied by dictionary(key). Texts are always scanned.
  if (m_keysHoldingUnwritableDates.count(key)) return true;
  bool holds = false;
  eachNode(static_cast<plist_t>(value), [&](plist_t node) {
    const plist_type type = plist_get_node_type(node);
    holds = holds || (type == PLIST_STRING && holdsZeroByte(node)) ||
            (type == PLIST_DATE && !m_datesLookedAt && !dateWritesBack(node));
  });
  return holds;
}

std::vector<std::string> PropertyList::removeUnwritable() {
  std::vector<std::string> removed;
  if (!m_root) return removed;
  plist_t root = static_cast<plist_t>(m_root);
  std::vector<bool> unwritable;
  // The first pass records one flag per member in dictionary order. The second pass walks the same
  // dictionary in the same order, so `member` indexes the matching flag.
  forEachDictionaryMember(root, [&](const std::string& key, void* value) {
    unwritable.push_back(holdsUnwritable(key, value));
    if (unwritable.back()) removed.push_back(key);
    return true;
  });
  if (removed.empty()) return removed;
  // Taking a key out walks the dictionary to it: the values kept are copied into a new one instead, each once.
  plist_t kept = plist_new_dict();
  size_t member = 0;
  forEachDictionaryMember(root, [&](const std::string& key, void* value) {
    if (!unwritable[member++]) plist_dict_set_item(kept, key.c_str(), plist_copy(static_cast<plist_t>(value)));
    return true;
  });
  // The old root goes only after every kept value has been copied out of it.
  plist_free(root);
  m_root = kept;
  // Every key in the set answered true above and was left out, so the set names nothing that
  // remains.
  m_keysHoldingUnwritableDates.clear();
  return removed;
}

std::string PropertyList::xml() const {
  if (m_root) return propertyListXml(static_cast<plist_t>(m_root));
  // An invalid list writes as an empty dictionary.
  PropertyListTree empty(plist_new_dict());
  return propertyListXml(static_cast<plist_t>(empty.get()));
}

std::optional<std::string> PropertyList::string(const std::string& key) const {
  plist_t node = item(key);
  if (!node) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_STRING:
      return propertyListText(node);
    // Only integers turn into text, so setInteger(-5) reads back as "-5"; reals, booleans and
    // other kinds give nothing.
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return aboveSignedRange(node, value) ? std::to_string(value) : std::to_string(static_cast<int64_t>(value));
    }
    default:
      return std::nullopt;
  }
}

std::optional<int64_t> PropertyList::integer(const std::string& key) const {
  plist_t node = item(key);
  if (!node) return std::nullopt;
  switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      if (aboveSignedRange(node, value)) return std::nullopt;
      return static_cast<int64_t>(value);
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return wholeNumber(value);
    }
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return value ? 1 : 0;
    }
    case PLIST_STRING: {
      auto text = propertyListText(node);
      // An empty text would parse as 0 with `end` at its start, so it is refused first.
      if (!text || text->empty()) return std::nullopt;
      char* end = nullptr;
      // errno is cleared so that an ERANGE seen afterwards comes from this call.
      errno = 0;
      long long value = strtoll(text->c_str(), &end, 10);
      // Trailing characters refuse the text, so "12abc" and "12 " give nothing while strtoll's
      // leading spaces pass; "99999999999999999999" sets ERANGE and gives nothing.
      if (*end || errno == ERANGE) return std::nullopt;
      return value;
    }
    default:
      return std::nullopt;
  }
}

std::optional<double> PropertyList::real(const std::string& key) const {
  plist_t node = item(key);
  if (!node) return std::nullopt;
  if (plist_get_node_type(node) == PLIST_REAL) {
    double value = 0;
    plist_get_real_val(node, &value);
    return value;
  }
  // Integers, booleans and integer texts widen to a real, but the text "2.5" gives nothing because
  // strtoll stops at the dot.
  auto number = integer(key);
  return number ? std::optional(static_cast<double>(*number)) : std::nullopt;
}

std::optional<bool> PropertyList::boolean(const std::string& key) const {
  plist_t node = item(key);
  if (!node) return std::nullopt;
  if (plist_get_node_type(node) == PLIST_BOOLEAN) {
    uint8_t value = 0;
    plist_get_bool_val(node, &value);
    return value != 0;
  }
  if (plist_get_node_type(node) == PLIST_STRING) {
    // Written by hand, a switch is often a word.
    auto text = propertyListText(node);
    for (const char* word : {"true", "yes"})
      if (text && strcasecmp(text->c_str(), word) == 0) return true;
    for (const char* word : {"false", "no"})
      if (text && strcasecmp(text->c_str(), word) == 0) return false;
  }
  // A text that is none of the words falls through to integer(): "1" gives true, "2" gives true,
  // "0" gives false, and "maybe" gives nothing.
  auto number = integer(key);
  return number ? std::optional(*number != 0) : std::nullopt;
}

PropertyList PropertyList::dictionary(const std::string& key) const {
  PropertyList list;
  plist_t node = item(key);
  // The copy is independent of this list and carries no date findings.
  if (node && plist_get_node_type(node) == PLIST_DICT) list.m_root = plist_copy(node);
  return list;
}

std::vector<std::string> PropertyList::stringArray(const std::string& key) const {
  std::vector<std::string> texts;
  // A missing key gives a null item, on which forEachArrayItem returns false without calls, so the
  // result is empty.
  forEachArrayItem(item(key), [&](void* entry) {
    // A text holding a zero byte is left out, as string() leaves it out.
    if (plist_get_node_type(entry) != PLIST_STRING) return true;
    if (auto text = propertyListText(entry)) texts.push_back(std::move(*text));
    return true;
  });
  return texts;
}

std::vector<std::string> PropertyList::dataArray(const std::string& key) const {
  std::vector<std::string> blobs;
  forEachArrayItem(item(key), [&](void* entry) {
    if (plist_get_node_type(entry) != PLIST_DATA) return true;
    char* bytes = nullptr;
    uint64_t length = 0;
    plist_get_data_val(entry, &bytes, &length);
    blobs.emplace_back(bytes ? std::string(bytes, length) : std::string());
    // libplist allocates the data bytes; they are freed once copied.
    free(bytes);
    return true;
  });
  return blobs;
}

}  // namespace zrplatform
