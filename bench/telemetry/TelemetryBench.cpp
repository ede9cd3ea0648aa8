// The metrics on the main thread: the time of one tagEvent (its record stored, the upload it asks for skipped
// because a send is under way, or started when none is), of one upload started over a stored record, and the
// longest main-loop tick while a batch of 1000 events is sent to a slow loopback collector. Goals: a tagged event
// under 50 µs median; no tick during an upload over 2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "TelemetryFixtures.h"
#include "ZRClock.h"
#include "ZRMainQueue.h"
#include "ZRUUID.h"
#include "ZRUserDefaults.h"

namespace {

using namespace zrtelemetry;
using Clock = std::chrono::steady_clock;

constexpr double kTagGoalMicroseconds = 50;
constexpr double kTickGoalMilliseconds = 2;
constexpr int kBatchEvents = 1000;
const Attributes kAttributes = {{"level", "3"}, {"score", "1200"}};
// A record of the size of a tag's (three UUIDs, the time, two attributes).
const char* const kStoredRecord =
    R"({"dt":"e","ct":1765843200.123456,"u":"6F9619FF-8B86-4D11-B42D-00C04FC964FF","su":"7E57D004-2B97-4E7A-B45F-5387367791CD",)"
    R"("au":"12-34","n":"level complete","attrs":{"level":"3","score":"1200"},"iu":"0A2B3C4D-5E6F-4A1B-8C2D-3E4F5A6B7C8D"})";

double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// A store, an uploader to a loopback collector that answers after `delay` seconds, and an open session, on the
// process clock with random UUIDs.
struct Rig {
  explicit Rig(double delay)
      : store(dir.path().string() + "/Documents", dir.path().string() + "/Caches"),
        defaults(dir.path().string() + "/defaults.plist"),
        uploader(store, collector.url()),
        session({store, uploader, facts, &defaults, zrplatform::clock::wall, newUUID, {}}) {
    collector.delaySeconds = delay;
    session.startSession("12-34");
    waitForUpload();
  }
  ~Rig() { waitForUpload(); }

  void waitForUpload() {
    zrplatform::mainQueue().drainUntil([this] { return !uploader.isUploading(); }, 60);
  }

  // Tags one event; its time in microseconds.
  double timedTag() {
    const auto start = Clock::now();
    session.tagEvent("level complete", &kAttributes);
    return microsecondsSince(start);
  }

  zrbench::TempFolder dir;
  zrtest::LoopbackCollector collector;
  zrtest::FakeFacts facts;
  TallyraDatabase store;
  zrplatform::UserDefaults defaults;
  UploaderThread uploader;
  TallyraSession session;
};

using zrbench::median;

std::vector<double> g_tagWhileSending, g_tagStartingUpload, g_recordAfterAnUpload, g_uploadStart;
double g_stagingMilliseconds = 0, g_longestTickMilliseconds = 0, g_sendSeconds = 0;

void TagEventWhileASendIsUnderWay(benchmark::State& state) {
  Rig rig(3.0);
  rig.session.tagEvent("warm up");  // starts the send that stays under way
  for (auto _ : state) {
    g_tagWhileSending.push_back(rig.timedTag());
    state.SetIterationTime(g_tagWhileSending.back() / 1e6);
  }
}
BENCHMARK(TagEventWhileASendIsUnderWay)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

void TagEventStartingAnUpload(benchmark::State& state) {
  Rig rig(0);
  for (auto _ : state) {
    g_tagStartingUpload.push_back(rig.timedTag());
    state.SetIterationTime(g_tagStartingUpload.back() / 1e6);
    rig.waitForUpload();
  }
}
BENCHMARK(TagEventStartingAnUpload)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// Such a tag in its two shares: its record, stored right after the last upload's answer as a tag's is, then staging
// the stored record and starting the send.
void UploadStartedOverAStoredRecord(benchmark::State& state) {
  Rig rig(0);
  for (auto _ : state) {
    const auto stored = Clock::now();
    rig.store.addEventWithBlobString(kStoredRecord);
    g_recordAfterAnUpload.push_back(microsecondsSince(stored));
    const auto start = Clock::now();
    rig.session.upload();
    g_uploadStart.push_back(microsecondsSince(start));
    state.SetIterationTime(g_uploadStart.back() / 1e6);
    rig.waitForUpload();
  }
}
BENCHMARK(UploadStartedOverAStoredRecord)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

// Each tick of the main loop tags one event, as a game would, and drains the main queue; the tick that handles the
// collector's answer ends the measure (a tag after it would start the next upload).
void UploadOf1000Events(benchmark::State& state) {
  for (auto _ : state) {
    Rig rig(0.2);
    for (int i = 1; i < kBatchEvents; ++i) rig.store.addEventWithBlobString(R"({"dt":"e","n":"filler"})");
    const auto start = Clock::now();
    rig.session.upload();
    g_stagingMilliseconds = std::max(g_stagingMilliseconds, microsecondsSince(start) / 1000);
    double longest = 0;
    while (rig.uploader.isUploading()) {
      const auto tick = Clock::now();
      rig.session.tagEvent("during the upload");
      zrplatform::mainQueue().drain();
      longest = std::max(longest, microsecondsSince(tick) / 1000);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = microsecondsSince(start) / 1e6;
    state.SetIterationTime(seconds);
    g_sendSeconds = std::max(g_sendSeconds, seconds);
    g_longestTickMilliseconds = std::max(g_longestTickMilliseconds, longest);
    if (rig.store.eventCount() >= kBatchEvents) state.SkipWithError("the batch was not delivered");
  }
}
BENCHMARK(UploadOf1000Events)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

const char* verdict(bool met) { return met ? "met" : "not met"; }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double whileSending = median(g_tagWhileSending);
  const double startingUpload = median(g_tagStartingUpload);
  printf("tagEvent, a send under way: %.1f µs median (goal under %.0f µs: %s)\n", whileSending, kTagGoalMicroseconds,
         verdict(whileSending < kTagGoalMicroseconds));
  printf("tagEvent that stages and starts an upload: %.1f µs median (goal under %.0f µs: %s)\n", startingUpload,
         kTagGoalMicroseconds, verdict(startingUpload < kTagGoalMicroseconds));
  if (startingUpload >= kTagGoalMicroseconds && !g_uploadStart.empty())
    printf("  not met by design: the tag's record is committed on its own, so that a staging that fails never takes "
           "it along, and the batch is then staged and committed on the main thread before the tag returns, so that "
           "a send holds what was stored when it began (a reopen right after deletes the close record it sends) and "
           "every reader of the store finds it staged. Measured: the tag's record, flow entry and log line take "
           "%.1f µs (a tag during a send; storing a record alone right after an upload's answer %.1f µs); staging "
           "and starting the send the other %.1f µs, of which %.1f µs over a stored record alone, the rest what "
           "the tag's own work adds to them (its flow entry rewritten into the session's flow record at the staging, "
           "its record written just before) (medians)\n",
           whileSending, median(g_recordAfterAnUpload), startingUpload - whileSending, median(g_uploadStart));
  printf(
      "upload of %d events to a collector answering after 0.2 s: staging %.2f ms on the main thread, longest "
      "main-loop tick while sending %.2f ms (goal under %.0f ms: %s), %.2f s until answered\n",
      kBatchEvents, g_stagingMilliseconds, g_longestTickMilliseconds, kTickGoalMilliseconds,
      verdict(g_longestTickMilliseconds < kTickGoalMilliseconds), g_sendSeconds);
  return 0;
}
