/*
 * Builds the JSON text of each record kind the store keeps: session start, event, close, flow, opt
 * and upload header. Each builder chains RecordWriter calls, and every member is appended to one
 * string in call order. Every text value passes through escapeString, so invalid UTF-8 and control
 * characters cannot break the JSON. Times become whole seconds through wholeSeconds. Flow and
 * screen lists are built from flowEntry and screenEntry pieces and inserted unescaped.
 */
#include "TallyraRecords.h"

#include <utf8cpp/utf8.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "ZRTelemetryCrypto.h"

namespace zrtelemetry {

namespace {

constexpr const char* kClientVersion = "iOS_2.5";
constexpr int64_t kUnknownMemory = std::numeric_limits<int64_t>::max();
// sessionLength drops any length above this, so a close record then has no "ctl" member.
constexpr int64_t kLongestSession = 399999;

// Members of one JSON object, in the order they are added; "," before every member but the first.
class RecordWriter {
 public:
  // Starting with "{" means a size above 1 shows that a member was already written.
  RecordWriter() : m_text("{") {}

  RecordWriter& text(const char* name, const std::optional<std::string>& value) {
    return raw(name, value ? "\"" + escapeString(*value) + "\"" : "null");
  }
  RecordWriter& number(const char* name, int64_t value) { return raw(name, std::to_string(value)); }
  RecordWriter& time(const char* name, double seconds) { return number(name, wholeSeconds(seconds)); }
  RecordWriter& raw(const char* name, const std::string& json) {
    if (m_text.size() > 1) m_text += ',';
    m_text += '"';
    // The name is written as given: the callers pass literal names, or keys that attributes() has
    // already escaped.
    m_text += name;
    m_text += "\":";
    m_text += json;
    return *this;
  }
  RecordWriter& dimensions(const CustomDimensions& values) {
    static const char* const kNames[] = {"c0", "c1", "c2", "c3"};
    // An unset dimension is left out rather than written as null, and the index keeps slot i
    // paired with the name "ci".
    for (size_t i = 0; i < values.size(); ++i)
      if (values[i]) text(kNames[i], values[i]);
    return *this;
  }
  RecordWriter& attributes(const char* name, const Attributes* values) {
    // A null pointer leaves out the member, while an empty map writes "{}".
    if (!values) return *this;
    RecordWriter object;
    // The escaped key's temporary lasts until text() returns, and by then raw() has copied it into
    // m_text.
    for (const auto& [key, value] : *values) object.text(escapeString(key).c_str(), value);
    return raw(name, object.str());
  }
  // The closing brace is added to a copy, so the writer can still take members after str().
  std::string str() const { return m_text + "}"; }

 private:
  std::string m_text;
};

}  // namespace

std::string escapeString(std::string_view text) {
  std::string valid;
  // utf8cpp swaps each invalid sequence for its replacement character, so the output is always
  // valid UTF-8.
  utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
  std::string out;
  out.reserve(valid.size());
  // Bytes of multibyte characters are 0x80 or above as unsigned, so they pass through unchanged.
  for (char c : valid) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[7];
          snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out;
}

int64_t wholeSeconds(double seconds) {
  constexpr double kLimit = 9.2e18;  // inside int64_t, so the conversion below is defined
  // NaN fails this comparison and infinity exceeds the limit, so both give 0.
  if (!(std::fabs(seconds) < kLimit)) return 0;
  // Truncates toward zero, so -2.7 becomes -2.
  return static_cast<int64_t>(std::trunc(seconds));
}

std::optional<int64_t> sessionLength(double start, double now) {
  // Only `now` is truncated before the subtraction. For example, start 100.4 and now 160.9 give
  // 160 - 100.4 = 59.6, which becomes 59.
  const int64_t length = wholeSeconds(static_cast<double>(wholeSeconds(now)) - start);
  // A zero or negative length, such as after the clock moves back, counts as no length.
  if (length < 1 || length > kLongestSession) return std::nullopt;
  return length;
}

std::string flowEntry(char type, std::string_view name) {
  // For example, ('s', "Home") gives {"s":"Home"}.
  return std::string("{\"") + type + "\":\"" + escapeString(name) + "\"}";
}

// An entry's name has every quote escaped, so ",{\"" is found only where an entry begins.
void keepNewestFlowEntries(std::string& list, size_t maxBytes) {
  if (list.size() <= maxBytes) return;
  // Searching from size - maxBytes - 1 means the kept tail after the comma is at most maxBytes.
  // For example, with size 50 and maxBytes 20, a match at 35 keeps 14 bytes. With no match, the
  // whole list is erased.
  const size_t next = list.find(",{\"", list.size() - maxBytes - 1);
  list.erase(0, next == std::string::npos ? std::string::npos : next + 1);
}

std::string screenEntry(std::string_view name) { return "\"" + escapeString(name) + "\""; }

std::string sessionStartRecord(const std::string& sessionUUID, double start, int64_t sessionNumber,
                               const CustomDimensions& dimensions) {
  return RecordWriter()
      .text("dt", "s")
      .text("u", sessionUUID)
      .time("ct", start)
      .number("nth", sessionNumber)
      .dimensions(dimensions)
      .str();
}

std::string eventRecord(const std::string& uuid, const std::string& applicationKey, const std::string& sessionUUID,
                        const std::string& name, double now, const CustomDimensions& dimensions,
                        const Attributes* attributes, const Attributes* reportAttributes) {
  return RecordWriter()
      .text("dt", "e")
      .text("u", uuid)
      .text("au", applicationKey)
      .text("su", sessionUUID)
      .text("n", name)
      .time("ct", now)
      .dimensions(dimensions)
      .attributes("attrs", attributes)
      .attributes("rattrs", reportAttributes)
      .str();
}

std::string closeRecord(const std::string& sessionUUID, const std::string& uuid, double start, double now,
                        const std::string& screens, const CustomDimensions& dimensions) {
  RecordWriter record;
  record.text("dt", "c").text("su", sessionUUID).text("u", uuid).time("ss", start).time("ct", now);
  if (auto length = sessionLength(start, now)) record.number("ctl", *length);
  // `screens` goes in unescaped between brackets, so it must already be comma-joined screenEntry
  // texts.
  return record.raw("fl", "[" + screens + "]").dimensions(dimensions).str();
}

std::string flowRecord(const std::string& uuid, double start, const std::string& unstagedFlow,
                       const std::string& stagedFlow) {
  return RecordWriter()
      .text("dt", "f")
      .text("u", uuid)
      .time("ss", start)
      .raw("nw", "[" + unstagedFlow + "]")
      .raw("od", "[" + stagedFlow + "]")
      .str();
}

std::string optRecord(const std::string& applicationKey, bool optIn, double now) {
  return RecordWriter()
      .text("dt", "o")
      .text("au", applicationKey)
      .raw("optin", optIn ? "true" : "false")
      .time("ct", now)
      .str();
}

std::string headerRecord(int64_t sequenceNumber, double storeCreated, const std::string& uuid,
                         const HeaderFacts& facts) {
  // The attributes object is built first, then nested unescaped under "attrs" in the header.
  const std::string attributes = RecordWriter()
                                     .text("dt", "a")
                                     .text("iu", facts.installId)
                                     .text("au", facts.applicationKey)
                                     .text("av", facts.appVersion)
                                     .text("lv", kClientVersion)
                                     .text("du", facts.systemIdentifier)
                                     .text("udid", ZRCrypto::createDigestStringForString(facts.systemIdentifier))
                                     .text("dp", facts.deviceModel)
                                     .text("dov", facts.osVersion)
                                     .text("dmo", facts.machine)
                                     .text("devid", facts.userId)
                                     .text("devid", facts.username)
                                     .text("ari", facts.releaseId)
                                     .text("ra", facts.liveApp ? "yes" : "no")
                                     .text("dwid", facts.macDigest)
                                     .number("dmem", facts.freeMemory.value_or(kUnknownMemory))
                                     .text("dll", facts.languageName)
                                     .text("dlc", facts.countryName)
                                     .text("dc", facts.countryCode)
                                     .str();
  // "seq" comes first in the header, ahead of its "dt" member.
  return RecordWriter()
      .number("seq", sequenceNumber)
      .time("pa", storeCreated)
      .text("dt", "h")
      .text("u", uuid)
      .raw("attrs", attributes)
      .str();
}

}  // namespace zrtelemetry
