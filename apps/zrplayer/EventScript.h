// Input replayed into a headless run: one event a line, each at a frame number.
//
//   # comment
//   FRAME touchdown ID X Y      a finger touches at (X, Y)
//   FRAME touchmove ID X Y
//   FRAME touchup ID X Y
//   FRAME touchcancel            every touch is cancelled (touchCancel, then mouseUp at 0, 0)
//   FRAME accel X Y Z            an accelerometer sample
//   FRAME pause system|behavior
//   FRAME play
//   FRAME orientation CODE       a device orientation code, 0 to 6
//   FRAME event NAME [VALUE...]  an external event with its texts
//   FRAME focus lost|gained      the window loses or regains the focus
//   FRAME background             the window is minimised
//   FRAME foreground             the window is restored
//   FRAME resize W H             the window becomes W x H pixels
//   FRAME memorywarning          the system runs short of memory
//   FRAME interruption begin|end an audio interruption starts or ends
//   FRAME press TITLE            the control titled TITLE (the rest of the line) on the topmost overlay screen is
//                                activated as a tap would; with none such shown, a log line says so
//   FRAME text TEXT              TEXT (the rest of the line after the one blank that follows "text", further
//                                blanks kept) is typed into the overlay's focused text box
//   FRAME key NAME               return, escape, backspace, left or right is pressed in that box
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ZROverlayTextView.h"

namespace zrplayer {

// What an events file may hold: a file larger than this, or with more events, is refused before anything plays.
constexpr size_t kMostEventsFileBytes = 8 << 20;
constexpr size_t kMostEvents = 250'000;
// The numbers an event may carry: frames as --frames counts them, touches in window pixels (a window is at most
// 8192 wide, so this leaves room for touches well outside it), accelerometer samples in g.
constexpr long kMostFrame = 1'000'000'000;
constexpr double kMostTouchPixels = 100'000;
constexpr double kMostAcceleration = 100;

struct ReplayEvent {
  enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, Accel, SystemPause, BehaviorPause, Play,
                    Orientation, External, FocusLost, FocusGained, Background, Foreground, Resize, MemoryWarning,
                    InterruptionBegin, InterruptionEnd, Press, Text, Key };
  long frame = 0;
  Kind kind = Kind::Play;
  long long touchId = 0;
  double x = 0, y = 0, z = 0;
  unsigned orientation = 0;
  int width = 0, height = 0;  // a resize's new size
  std::string name;  // an external event's name, a press's title, the text typed
  zroverlay::EditKey key = zroverlay::EditKey::Return;
  std::vector<std::string> values;
};

class EventScript {
 public:
  // Parses the text; on the first bad line returns false with "line N: reason" in *error.
  bool parse(const std::string& text, std::string* error);
  // Reads a file of at most kMostEventsFileBytes; a folder, or a file that cannot be read whole, is refused.
  bool load(const std::string& path, std::string* error);
  // Events of one frame, in file order.
  std::vector<ReplayEvent> eventsAt(long frame) const;
  size_t size() const { return m_count; }

 private:
  std::multimap<long, ReplayEvent> m_events;
  size_t m_count = 0;
};

}  // namespace zrplayer
