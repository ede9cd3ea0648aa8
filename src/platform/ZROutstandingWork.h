// Work the run started off the main thread (a disk job on a worker, an HTTP transfer) whose answer comes back
// through the main queue. While the headless loop holds answers (setHolding), each piece of work is counted from
// begin() to end(), its answers are kept here rather than posted, and settle(), called by the loop before each
// step of the virtual clock, waits until every piece is done and then posts the kept answers in the order their
// work began. So an answer reaches the main thread at a frame fixed by when its work began, however long the
// work took. Work still out after its bound is given up: one line on stderr, its failure answer posted in its
// place, and anything it answers later dropped. In a window nothing is held or waited for.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace zrplatform {

enum class WorkKind { Local, Network };

class OutstandingWork {
 public:
  using Id = uint64_t;  // 0: not counted
  using Task = std::function<void()>;

  // Any thread. Counts a piece of work while holding (else answers 0). `failure` is its answer if it is given up.
  Id begin(WorkKind kind, std::string what, Task failure = {});
  // Any thread. One answer of the work: kept until the next settle while it is counted, else posted at once.
  void answer(Id id, Task task);
  // Any thread. The work is done; its answers were handed over before.
  void end(Id id);

  // Main thread. Waits until every piece of counted work has ended or been given up, then posts the kept answers.
  void settle();
  // Main thread. Posts the answers kept so far without waiting (for waits on real time, such as the exit's).
  void release();

  // Main thread. The headless loop holds answers from now on; off, nothing is counted.
  void setHolding(bool holding);
  bool holding() const;
  // The longest waits, in real seconds, for each kind of work.
  void setBounds(double localSeconds, double networkSeconds);
};

// The process's registry.
OutstandingWork& outstandingWork();

// While alive on a thread, that thread's posts to the main queue are answers of the work `id` (0: plain posts).
class WorkScope {
 public:
  explicit WorkScope(OutstandingWork::Id id);
  ~WorkScope();
  WorkScope(const WorkScope&) = delete;
  WorkScope& operator=(const WorkScope&) = delete;

 private:
  OutstandingWork::Id m_previous;
};

// The work the calling thread's posts answer for, or 0.
OutstandingWork::Id currentWork();

}  // namespace zrplatform
