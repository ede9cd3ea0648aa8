// The main thread's run loop: the main queue, timers on the process clock, readable file descriptors, the
// window's events and the display tick, with nested runs that end by a deadline. In a window the tick follows the
// display's refresh; headless, each tick moves the virtual clock one fixed step, once the work the run started
// off the main thread has answered (ZROutstandingWork.h), so a run is the same every time.
// While nothing animates and nobody counts ticks, the loop sleeps until an event, a post, a timer or a readable
// descriptor wakes it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zrplatform {

// The window system's event queue, as the loop sees it.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Handles every event waiting now; returns how many.
  virtual size_t dispatchPending() = 0;
  // Waits at most `seconds` for an event (handling it) or a wake(); returns the events handled.
  virtual size_t waitAndDispatch(double seconds) = 0;
  // Any thread: ends a wait.
  virtual void wake() = 0;
};

// Told around every display tick (the player counts frames and replays input with it).
class TickObserver {
 public:
  virtual ~TickObserver() = default;
  // True while the observer needs ticks even when nothing animates.
  virtual bool needsTicks() const = 0;
  // Before the clock moves and the display links fire.
  virtual void tickWillStart() {}
  // After every display link has fired.
  virtual void tickDidEnd() {}
};

class MainLoop {
 public:
  using Id = uint64_t;  // 0 is never valid

  MainLoop();
  ~MainLoop();
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // The tick: `framesPerSecond` ticks a second. Virtual: each tick advances the virtual process clock by one
  // step, as fast as the loop turns (or, with `realTimePacing`, no faster than real time).
  void useRealDisplay(double framesPerSecond);
  void useVirtualDisplay(double framesPerSecond, bool realTimePacing);
  double tickInterval() const { return m_interval; }

  // Display links fire at each tick while unpaused, in the order they were added. A new link starts paused.
  Id addDisplayLink(std::function<void()> fire);
  void setDisplayLinkPaused(Id link, bool paused);
  void removeDisplayLink(Id link);
  bool animating() const;  // some link is unpaused
  void setTickObserver(TickObserver* observer) { m_observer = observer; }
  uint64_t ticks() const { return m_ticks; }

  // One-shot (`repeat` 0) or repeating timers on the process clock.
  Id addTimer(double delay, std::function<void()> fire, double repeat = 0);
  void cancelTimer(Id timer);

  // Calls `readable` on the main thread whenever `fd` has data (the caller keeps the descriptor open until it
  // stops watching).
  Id watchReadable(int fd, std::function<void()> readable);
  void unwatch(Id watch);

  void setEventSource(EventSource* source);

  // Runs until quit() (or `*stop` turns true, checked at least every 0.1 s).
  void run(const volatile bool* stop = nullptr);
  void quit() { m_quit = true; }
  bool quitting() const { return m_quit; }
  // A nested run: waits for something to handle for at most `seconds` (never on the virtual clock, which does
  // not move here), handles what is ready once, and returns. Display ticks are not played in a nested run.
  void runNested(double seconds);
  // One turn of the loop, waiting at most `maxWait` seconds when nothing is ready; true when something ran.
  bool runOnce(double maxWait);

 private:
  struct Timer {
    double due;
    double repeat;
    std::function<void()> fire;
  };
  struct Link {
    Id id;
    bool paused;
    std::function<void()> fire;
  };

  size_t handleReady(bool allowTick);
  size_t fireDueTimers();
  size_t pollWatched(int timeoutMs);
  bool tickDue(double now) const;
  void tick();
  bool wantsTicks() const;
  std::optional<double> nextDue() const;  // process-clock time of the next timer or delayed post
  void wait(double seconds);

  double m_interval = 1.0 / 60;
  bool m_virtual = false;
  bool m_realTimePacing = true;
  double m_nextTickReal = 0;  // real monotonic seconds

  std::vector<Link> m_links;
  TickObserver* m_observer = nullptr;
  uint64_t m_ticks = 0;
  std::map<Id, Timer> m_timers;
  std::map<Id, std::pair<int, std::function<void()>>> m_watches;
  EventSource* m_source = nullptr;
  int m_wakeFd = -1;
  std::function<void()> m_previousWake;  // a loop made inside another's lifetime hands the wake back to it
  Id m_nextId = 1;
  bool m_quit = false;
};

// The process's main loop, made on first use.
MainLoop& mainLoop();

// True on the process's first thread, the one the main loop, the engine and every window call run on.
bool isMainThread();

}  // namespace zrplatform
