#include "ZRMainLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "ZRClock.h"
#include "ZRMainQueue.h"
#include "ZROutstandingWork.h"

namespace zrplatform {

namespace {

// The longest single wait: a stop flag set by a signal handler is seen this often.
constexpr double kMaxWait = 0.1;
// With descriptors to watch, a window's event wait is cut this short so they are polled in time.
constexpr double kWatchSlice = 0.02;

double realSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

MainLoop::MainLoop() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  m_previousWake = mainQueue().setWakeHandler([this] {
    if (m_source) m_source->wake();
    if (m_wakeFd >= 0) {
      uint64_t one = 1;
      [[maybe_unused]] ssize_t written = write(m_wakeFd, &one, sizeof one);
    }
  });
}

MainLoop::~MainLoop() {
  if (m_virtual) outstandingWork().setHolding(false);  // nothing would settle the answers any more
  mainQueue().setWakeHandler(std::move(m_previousWake));
  if (m_wakeFd >= 0) close(m_wakeFd);
}

void MainLoop::useRealDisplay(double framesPerSecond) {
  m_virtual = false;
  outstandingWork().setHolding(false);
  m_interval = 1.0 / (framesPerSecond > 0 ? framesPerSecond : 60.0);
  m_nextTickReal = realSeconds();
}

void MainLoop::useVirtualDisplay(double framesPerSecond, bool realTimePacing) {
  m_virtual = true;
  m_realTimePacing = realTimePacing;
  outstandingWork().setHolding(true);
  m_interval = 1.0 / (framesPerSecond > 0 ? framesPerSecond : 60.0);
  m_nextTickReal = realSeconds();
}

MainLoop::Id MainLoop::addDisplayLink(std::function<void()> fire) {
  Id id = m_nextId++;
  m_links.push_back({id, true, std::move(fire)});
  return id;
}

void MainLoop::setDisplayLinkPaused(Id link, bool paused) {
  for (auto& l : m_links)
    if (l.id == link) {
      // A link that starts animating ticks at once rather than a whole interval later.
      if (l.paused && !paused && !animating() && !(m_observer && m_observer->needsTicks()))
        m_nextTickReal = std::min(m_nextTickReal, realSeconds());
      l.paused = paused;
    }
}

void MainLoop::removeDisplayLink(Id link) {
  m_links.erase(std::remove_if(m_links.begin(), m_links.end(), [link](const Link& l) { return l.id == link; }),
                m_links.end());
}

bool MainLoop::animating() const {
  return std::any_of(m_links.begin(), m_links.end(), [](const Link& l) { return !l.paused; });
}

MainLoop::Id MainLoop::addTimer(double delay, std::function<void()> fire, double repeat) {
  Id id = m_nextId++;
  m_timers.emplace(id, Timer{clock::monotonic() + std::max(0.0, delay), std::max(0.0, repeat), std::move(fire)});
  return id;
}

void MainLoop::cancelTimer(Id timer) { m_timers.erase(timer); }

MainLoop::Id MainLoop::watchReadable(int fd, std::function<void()> readable) {
  Id id = m_nextId++;
  m_watches.emplace(id, std::make_pair(fd, std::move(readable)));
  return id;
}

void MainLoop::unwatch(Id watch) { m_watches.erase(watch); }

void MainLoop::setEventSource(EventSource* source) { m_source = source; }

bool MainLoop::wantsTicks() const { return animating() || (m_observer && m_observer->needsTicks()); }

bool MainLoop::tickDue(double now) const {
  if (!wantsTicks()) return false;
  if (m_virtual && !m_realTimePacing) return true;
  return now >= m_nextTickReal;
}

void MainLoop::tick() {
  const double now = realSeconds();
  // Late by more than a tick (a long frame, a stop in a debugger): start counting again from now.
  m_nextTickReal = std::max(m_nextTickReal + m_interval, now);
  ++m_ticks;
  if (m_observer) m_observer->tickWillStart();
  if (m_virtual) {
    // The clock moves only once the work started before it has answered, so every answer has its frame.
    outstandingWork().settle();
    clock::advance(m_interval);
    // Work that falls due as the clock steps runs before the frame, as it would have on real time.
    mainQueue().drainPosted();
    fireDueTimers();
  }
  // A link removed or added by a link's own tick takes effect at the next tick.
  std::vector<Link> links = m_links;
  for (const Link& link : links) {
    auto current = std::find_if(m_links.begin(), m_links.end(), [&](const Link& l) { return l.id == link.id; });
    if (current != m_links.end() && !current->paused && current->fire) current->fire();
  }
  if (m_observer) m_observer->tickDidEnd();
}

size_t MainLoop::fireDueTimers() {
  size_t fired = 0;
  const double now = clock::monotonic();
  std::vector<Id> due;
  for (const auto& [id, timer] : m_timers)
    if (timer.due <= now) due.push_back(id);
  std::sort(due.begin(), due.end(), [this](Id a, Id b) { return m_timers[a].due < m_timers[b].due; });
  for (Id id : due) {
    auto found = m_timers.find(id);
    if (found == m_timers.end()) continue;  // cancelled by an earlier timer
    std::function<void()> fire = found->second.fire;
    if (found->second.repeat > 0)
      found->second.due += found->second.repeat * std::max(1.0, std::ceil((now - found->second.due) / found->second.repeat));
    else
      m_timers.erase(found);
    ++fired;
    if (fire) fire();
  }
  return fired;
}

size_t MainLoop::pollWatched(int timeoutMs) {
  std::vector<pollfd> fds;
  std::vector<Id> ids;
  if (m_wakeFd >= 0 && timeoutMs > 0) {
    fds.push_back({m_wakeFd, POLLIN, 0});
    ids.push_back(0);
  }
  for (const auto& [id, watch] : m_watches) {
    fds.push_back({watch.first, POLLIN, 0});
    ids.push_back(id);
  }
  if (fds.empty()) {
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return 0;
  }
  if (poll(fds.data(), fds.size(), timeoutMs) <= 0) return 0;
  size_t handled = 0;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    if (ids[i] == 0) {
      uint64_t count = 0;
      [[maybe_unused]] ssize_t got = read(m_wakeFd, &count, sizeof count);
      continue;
    }
    auto found = m_watches.find(ids[i]);
    if (found == m_watches.end()) continue;
    std::function<void()> readable = found->second.second;
    ++handled;
    if (readable) readable();
  }
  return handled;
}

std::optional<double> MainLoop::nextDue() const {
  std::optional<double> due = mainQueue().nextDelayedDue();
  for (const auto& [id, timer] : m_timers)
    if (!due || timer.due < *due) due = timer.due;
  return due;
}

size_t MainLoop::handleReady(bool allowTick) {
  // With no ticks to wait for it, work answers as soon as it is done.
  if (m_virtual && !wantsTicks()) outstandingWork().settle();
  size_t handled = mainQueue().drainPosted();
  handled += fireDueTimers();
  if (!m_watches.empty()) handled += pollWatched(0);
  if (m_source) handled += m_source->dispatchPending();
  if (allowTick && tickDue(realSeconds())) {
    tick();
    ++handled;
  }
  return handled;
}

void MainLoop::wait(double seconds) {
  if (!(seconds > 0)) return;
  seconds = std::min(seconds, kMaxWait);
  if (m_source) {
    if (!m_watches.empty()) seconds = std::min(seconds, kWatchSlice);
    m_source->waitAndDispatch(seconds);
  } else {
    pollWatched(static_cast<int>(std::ceil(seconds * 1000)));
  }
}

bool MainLoop::runOnce(double maxWait) {
  if (handleReady(true) > 0) return true;
  double waitFor = maxWait;
  if (wantsTicks()) waitFor = std::min(waitFor, std::max(0.0, m_nextTickReal - realSeconds()));
  if (auto due = nextDue()) {
    const double until = *due - clock::monotonic();
    if (clock::isVirtual()) {
      // Nothing else can move a virtual clock: idle, it skips ahead to the work that is waiting.
      if (!wantsTicks() && until > 0) clock::advance(until);
      waitFor = 0;
    } else {
      waitFor = std::min(waitFor, std::max(0.0, until));
    }
  }
  wait(waitFor);
  return false;
}

void MainLoop::run(const volatile bool* stop) {
  m_quit = false;
  while (!m_quit && !(stop && *stop)) runOnce(kMaxWait);
}

void MainLoop::runNested(double seconds) {
  if (handleReady(false) > 0 || clock::isVirtual()) return;
  const double deadline = realSeconds() + std::max(0.0, seconds);
  for (;;) {
    double left = deadline - realSeconds();
    if (left <= 0) return;
    if (auto due = nextDue()) left = std::min(left, std::max(0.0, *due - clock::monotonic()));
    wait(left);
    if (handleReady(false) > 0) return;
  }
}

bool isMainThread() { return gettid() == getpid(); }

MainLoop& mainLoop() {
  static MainLoop loop;
  return loop;
}

}  // namespace zrplatform
