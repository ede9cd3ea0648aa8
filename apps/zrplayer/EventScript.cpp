/*
 * Turns the text of an events file into ReplayEvents keyed by frame number, for a run to replay.
 * load reads the file within a size bound and hands it to parse, which goes line by line, checks
 * the frame number and the event count, and lets parseEvent read and range-check the rest of the
 * line. The first bad line stops the parse with a numbered reason. The events sit in a multimap,
 * so eventsAt gives one frame's events in the order the file listed them.
 */
#include "EventScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>

namespace zrplayer {

namespace {

using Kind = ReplayEvent::Kind;

// The names the key command accepts; any other word fails the line.
const std::map<std::string, zroverlay::EditKey> kEditKeys = {
    {"return", zroverlay::EditKey::Return}, {"escape", zroverlay::EditKey::Escape},
    {"backspace", zroverlay::EditKey::Backspace}, {"left", zroverlay::EditKey::Left},
    {"right", zroverlay::EditKey::Right}};

// The largest window side a resize may ask for, in pixels.
constexpr long kMaxWindowSide = 8192;

// Reads one number into each target in turn and returns false at the first that is missing or not
// a number, leaving the later targets unread.
bool readNumbers(std::istringstream& in, std::initializer_list<double*> targets) {
  for (double* target : targets)
    if (!(in >> *target)) return false;
  return true;
}

// True when every number is within [-most, most], which no NaN is.
bool within(double most, std::initializer_list<double> numbers) {
  return std::all_of(numbers.begin(), numbers.end(), [most](double number) { return std::fabs(number) <= most; });
}

// Text for the range messages: 100000 gives "from -100000 to 100000".
std::string range(double most) {
  char text[64];
  snprintf(text, sizeof text, "from -%.0f to %.0f", most, most);
  return text;
}

// Parses what follows the frame number; returns an empty reason on success.
std::string parseEvent(std::istringstream& in, ReplayEvent& event) {
  std::string word;
  if (!(in >> word)) return "missing event after the frame number";
  if (word == "touchdown" || word == "touchmove" || word == "touchup") {
    event.kind = word == "touchdown" ? Kind::TouchDown : word == "touchmove" ? Kind::TouchMove : Kind::TouchUp;
    // The id comes first, then X and Y: "5 touchdown 1 10.5 20" is a TouchDown of touch 1 at
    // (10.5, 20) at frame 5. The coordinate check runs before the id check, so a line bad in both
    // reports the coordinates.
    if (!(in >> event.touchId) || !readNumbers(in, {&event.x, &event.y})) return word + " takes ID X Y";
    if (!within(kMostTouchPixels, {event.x, event.y}))
      return word + ": X and Y are pixels " + range(kMostTouchPixels);
    if (event.touchId < 1) return "touch ids start at 1";
  } else if (word == "touchcancel") {
    event.kind = Kind::TouchCancel;
  } else if (word == "accel") {
    event.kind = Kind::Accel;
    if (!readNumbers(in, {&event.x, &event.y, &event.z})) return "accel takes X Y Z";
    if (!within(kMostAcceleration, {event.x, event.y, event.z})) return "accel: X, Y and Z are g " + range(kMostAcceleration);
  } else if (word == "pause") {
    std::string who;
    in >> who;
    if (who != "system" && who != "behavior") return "pause takes system or behavior";
    event.kind = who == "system" ? Kind::SystemPause : Kind::BehaviorPause;
  } else if (word == "play") {
    event.kind = Kind::Play;
  } else if (word == "orientation") {
    event.kind = Kind::Orientation;
    // Starts at -1 so that a failed read also lands outside 0 to 6.
    long code = -1;
    if (!(in >> code) || code < 0 || code > 6) return "orientation takes a code from 0 to 6";
    event.orientation = static_cast<unsigned>(code);
  } else if (word == "focus" || word == "interruption") {
    std::string which;
    in >> which;
    const bool focus = word == "focus";
    // focus and interruption share one check: the first word of each pair (lost, begin) maps to
    // the loss or start, the second (gained, end) to the regain or end.
    const char* first = focus ? "lost" : "begin";
    const char* second = focus ? "gained" : "end";
    if (which != first && which != second) return word + " takes " + first + " or " + second;
    event.kind = focus ? (which == first ? Kind::FocusLost : Kind::FocusGained)
                       : (which == first ? Kind::InterruptionBegin : Kind::InterruptionEnd);
  } else if (word == "background") {
    event.kind = Kind::Background;
  } else if (word == "foreground") {
    event.kind = Kind::Foreground;
  } else if (word == "memorywarning") {
    event.kind = Kind::MemoryWarning;
  } else if (word == "resize") {
    event.kind = Kind::Resize;
    long width = 0, height = 0;
    // With the sides bounded by 8192, the casts to int below keep the values exactly.
    if (!(in >> width >> height) || width < 1 || height < 1 || width > kMaxWindowSide || height > kMaxWindowSide)
      return "resize takes a width and a height in pixels, each from 1 to " + std::to_string(kMaxWindowSide);
    event.width = static_cast<int>(width);
    event.height = static_cast<int>(height);
  } else if (word == "press") {
    event.kind = Kind::Press;
    // The title is the rest of the line, blanks inside it kept, so the check for trailing words is
    // skipped by returning here.
    std::getline(in >> std::ws, event.name);
    // A file with CRLF line ends leaves a '\r' that getline on '\n' does not remove.
    if (!event.name.empty() && event.name.back() == '\r') event.name.pop_back();
    if (event.name.empty()) return "press takes the title of a control";
    return {};
  } else if (word == "text") {
    event.kind = Kind::Text;
    std::getline(in, event.name);
    if (!event.name.empty() && event.name.back() == '\r') event.name.pop_back();
    // Only the one blank after "text" is dropped: "text  hi" types " hi".
    if (!event.name.empty() && (event.name[0] == ' ' || event.name[0] == '\t')) event.name.erase(0, 1);
    if (event.name.empty()) return "text takes the text to type";
    return {};
  } else if (word == "key") {
    event.kind = Kind::Key;
    std::string name;
    in >> name;
    const auto key = kEditKeys.find(name);
    if (key == kEditKeys.end()) return "key takes return, escape, backspace, left or right";
    event.key = key->second;
  } else if (word == "event") {
    event.kind = Kind::External;
    if (!(in >> event.name)) return "event takes a name";
    // Every remaining word becomes a value, so nothing is left for the trailing-word check.
    for (std::string value; in >> value;) event.values.push_back(value);
    return {};
  } else {
    return "unknown event \"" + word + "\"";
  }
  // A fixed-size event may carry nothing more: "3 play now" fails with unexpected "now" after
  // play.
  std::string extra;
  if (in >> extra) return "unexpected \"" + extra + "\" after " + word;
  return {};
}

}  // namespace

bool EventScript::parse(const std::string& text, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  // Blank and comment lines are counted too, so "line N" matches the line in the file.
  for (int number = 1; std::getline(lines, line); ++number) {
    size_t start = line.find_first_not_of(" \t\r");
    // A '#' after leading blanks also marks a comment.
    if (start == std::string::npos || line[start] == '#') continue;
    std::istringstream in(line);
    ReplayEvent event;
    std::string reason;
    // The frame is checked first, then the count, then the event: with kMostEvents lines already
    // taken, the next event line fails whatever it holds.
    if (!(in >> event.frame) || event.frame < 0)
      reason = "a line starts with the frame number (0 or more)";
    else if (event.frame > kMostFrame)
      reason = "frame numbers go up to " + std::to_string(kMostFrame);
    else if (m_count == kMostEvents)
      reason = "more than " + std::to_string(kMostEvents) + " events";
    else
      reason = parseEvent(in, event);
    if (!reason.empty()) {
      *error = "line " + std::to_string(number) + ": " + reason;
      return false;
    }
    // A multimap places an equal key after those already present, which keeps one frame's events
    // in file order.
    m_events.emplace(event.frame, std::move(event));
    ++m_count;
  }
  return true;
}

bool EventScript::load(const std::string& path, std::string* error) {
  // When fopen fails the pointer is null, the loop below never runs and the error branch reports
  // it; fclose is called only on a file that opened.
  std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path.c_str(), "rb"), fclose);
  std::string text;
  char piece[1 << 16];
  // Read to one byte past the bound at most, which tells a file at the bound from a larger one.
  while (file && text.size() <= kMostEventsFileBytes) {
    // Each read asks for no more than one byte past the bound: with 10 bytes read and the bound at
    // 8388608, min(65536, 8388599).
    const size_t length = fread(piece, 1, std::min(sizeof piece, kMostEventsFileBytes + 1 - text.size()), file.get());
    text.append(piece, length);
    // fread returns 0 at the end of the file and on an error; ferror below tells the two apart.
    if (length == 0) break;
  }
  // A folder opens, and fails at its first read.
  if (!file || ferror(file.get())) {
    *error = "cannot read the events file " + path;
    return false;
  }
  if (text.size() > kMostEventsFileBytes) {
    *error = path + ": the events file is larger than " + std::to_string(kMostEventsFileBytes) + " bytes";
    return false;
  }
  // The parse message gains the path, giving "path: line N: reason".
  if (parse(text, error)) return true;
  *error = path + ": " + *error;
  return false;
}

std::vector<ReplayEvent> EventScript::eventsAt(long frame) const {
  std::vector<ReplayEvent> events;
  // A frame with no events gives an empty range and an empty vector.
  auto [first, last] = m_events.equal_range(frame);
  for (auto it = first; it != last; ++it) events.push_back(it->second);
  return events;
}

}  // namespace zrplayer
