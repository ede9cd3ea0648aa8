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
#pragma once

#include <map>
#include <string>
#include <vector>

namespace zrplayer {

struct ReplayEvent {
  enum class Kind { TouchDown, TouchMove, TouchUp, TouchCancel, Accel, SystemPause, BehaviorPause, Play,
                    Orientation, External, FocusLost, FocusGained, Background, Foreground, Resize, MemoryWarning,
                    InterruptionBegin, InterruptionEnd, Press };
  long frame = 0;
  Kind kind = Kind::Play;
  long long touchId = 0;
  double x = 0, y = 0, z = 0;
  unsigned orientation = 0;
  int width = 0, height = 0;  // a resize's new size
  std::string name;  // an external event's name, a press's title
  std::vector<std::string> values;
};

class EventScript {
 public:
  // Parses the text; on the first bad line returns false with "line N: reason" in *error.
  bool parse(const std::string& text, std::string* error);
  bool load(const std::string& path, std::string* error);
  // Events of one frame, in file order.
  std::vector<ReplayEvent> eventsAt(long frame) const;
  size_t size() const { return m_count; }

 private:
  std::multimap<long, ReplayEvent> m_events;
  size_t m_count = 0;
};

}  // namespace zrplayer
