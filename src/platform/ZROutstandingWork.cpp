#include "ZROutstandingWork.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "ZRMainQueue.h"

namespace zrplatform {

namespace {

using Clock = std::chrono::steady_clock;

struct Work {
  std::string what;
  WorkKind kind;
  Clock::time_point deadline;
  OutstandingWork::Task failure;
  std::vector<OutstandingWork::Task> answers;
  bool ended = false;
  bool givenUp = false;  // its failure is its answer; what it answers later is dropped
};

struct Registry {
  std::mutex mutex;
  std::condition_variable changed;
  std::map<OutstandingWork::Id, Work> works;  // by begin order
  OutstandingWork::Id nextId = 1;
  bool holding = false;
  // A disk job that has not finished in half a minute is hung; a server gets as long as the connect limit's
  // sixth, far beyond any answer a run waits for.
  double localBound = 30;
  double networkBound = 10;
};

// Never destroyed: the main loop, which may have been made first and so goes after it at exit, lets the kept answers
// go when it ends.
Registry& registry() {
  static Registry& instance = *new Registry;
  return instance;
}

thread_local OutstandingWork::Id t_currentWork = 0;

Clock::duration seconds(double value) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

// A plain post, even from a thread inside a WorkScope.
void postNow(OutstandingWork::Task task) {
  WorkScope plain(0);
  mainQueue().post(std::move(task));
}

// Under the lock: gives up the work past its bound; answers the earliest deadline of the work still out, if any.
std::optional<Clock::time_point> giveUpLate(Registry& r) {
  const Clock::time_point now = Clock::now();
  std::optional<Clock::time_point> next;
  for (auto& [id, work] : r.works) {
    if (work.ended || work.givenUp) continue;
    if (now < work.deadline) {
      if (!next || work.deadline < *next) next = work.deadline;
      continue;
    }
    work.givenUp = true;
    work.answers.clear();
    if (work.failure) work.answers.push_back(std::move(work.failure));
    const double bound = work.kind == WorkKind::Local ? r.localBound : r.networkBound;
    fprintf(stderr, "Outstanding work: %s gave no answer in %g s; it is answered as a failure\n", work.what.c_str(),
            bound);
  }
  return next;
}

// Under the lock: takes the answers kept so far, in the order their work began, and forgets the work that ended.
std::vector<OutstandingWork::Task> takeAnswers(Registry& r) {
  std::vector<OutstandingWork::Task> answers;
  for (auto it = r.works.begin(); it != r.works.end();) {
    for (auto& task : it->second.answers) answers.push_back(std::move(task));
    it->second.answers.clear();
    it = it->second.ended ? r.works.erase(it) : std::next(it);
  }
  return answers;
}

}  // namespace

OutstandingWork::Id OutstandingWork::begin(WorkKind kind, std::string what, Task failure) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.holding) return 0;
  const Id id = r.nextId++;
  const double bound = kind == WorkKind::Local ? r.localBound : r.networkBound;
  r.works.emplace(id, Work{std::move(what), kind, Clock::now() + seconds(bound), std::move(failure), {}});
  return id;
}

void OutstandingWork::answer(Id id, Task task) {
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    auto found = r.works.find(id);
    if (found != r.works.end() && (r.holding || found->second.givenUp)) {
      if (!found->second.givenUp) found->second.answers.push_back(std::move(task));
      return;
    }
  }
  postNow(std::move(task));
}

void OutstandingWork::end(Id id) {
  if (id == 0) return;
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    auto found = r.works.find(id);
    if (found == r.works.end()) return;
    if (found->second.givenUp && found->second.answers.empty())
      r.works.erase(found);
    else
      found->second.ended = true;
  }
  r.changed.notify_all();
}

void OutstandingWork::settle() {
  Registry& r = registry();
  std::vector<Task> answers;
  {
    std::unique_lock lock(r.mutex);
    while (auto deadline = giveUpLate(r)) r.changed.wait_until(lock, *deadline);
    answers = takeAnswers(r);
  }
  for (auto& task : answers) postNow(std::move(task));
}

void OutstandingWork::release() {
  Registry& r = registry();
  std::vector<Task> answers;
  {
    std::lock_guard lock(r.mutex);
    answers = takeAnswers(r);
  }
  for (auto& task : answers) postNow(std::move(task));
}

void OutstandingWork::setHolding(bool holding) {
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    r.holding = holding;
  }
  if (!holding) release();
}

bool OutstandingWork::holding() const {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.holding;
}

void OutstandingWork::setBounds(double localSeconds, double networkSeconds) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.localBound = localSeconds;
  r.networkBound = networkSeconds;
}

OutstandingWork& outstandingWork() {
  static OutstandingWork instance;
  return instance;
}

WorkScope::WorkScope(OutstandingWork::Id id) : m_previous(t_currentWork) { t_currentWork = id; }

WorkScope::~WorkScope() { t_currentWork = m_previous; }

OutstandingWork::Id currentWork() { return t_currentWork; }

}  // namespace zrplatform
