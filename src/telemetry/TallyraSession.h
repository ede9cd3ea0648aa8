// The metrics session: opens when the game starts or comes back, closes when it leaves, and turns every session
// change and tagged event into a record in the store, which uploads send to the collector. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "TallyraDatabase.h"
#include "TallyraRecords.h"
#include "ZRDeviceFacts.h"

namespace zrplatform {
class UserDefaults;
}

namespace zrtelemetry {

class UploaderThread;

class TallyraSession {
 public:
  using Savepoint = TallyraDatabase::Savepoint;
  struct Services {
    TallyraDatabase& store;
    UploaderThread& uploader;
    const DeviceFactsProvider& facts;
    zrplatform::UserDefaults* defaults = nullptr;  // null: the user defaults cannot be had
    std::function<double()> now;                   // seconds since 1970
    std::function<std::string()> newUUID;
    std::function<void(const std::string&)> log;  // the diagnostics; discarded when empty
  };

  static constexpr float kBackgroundSessionTimeout = 15.0f;
  static constexpr int64_t kMaxStoredEvents = 1000;
  // Each flow list keeps its newest entries within this, so that a flow record, which holds both, always fits
  // within a record's bound however long the session.
  static constexpr size_t kMaxFlowBytes = 16 << 10;

  // Over the shared store and uploader, the given facts and the main bundle's user defaults, on the process
  // clock; created on first use (the first call's facts are kept) and never destroyed.
  static TallyraSession& sharedTallyraSession(const DeviceFactsProvider& facts);
  // The same session for those that only tag events (the plug-ins): made, if no call gave facts before, with the
  // Linux facts of a bundle without a provisioning profile.
  static TallyraSession& sharedTallyraSession();

  explicit TallyraSession(Services services);
  TallyraSession(const TallyraSession&) = delete;
  TallyraSession& operator=(const TallyraSession&) = delete;

  // Accepts the key (the first valid one only), then opens a session and uploads.
  void startSession(const std::string& applicationKey);
  // Accepts the application key; false when it is refused or one was accepted already.
  bool initialize(const std::string& applicationKey);
  void open();
  void resume();
  void close();
  // Stages every record not yet staged under a new batch and starts a send; nothing without a collector.
  void upload();

  void tagEvent(const std::string& name, const Attributes* attributes = nullptr,
                const Attributes* reportAttributes = nullptr);
  void tagScreen(const std::string& name);
  void setOptIn(bool optIn);
  bool isOptedIn();
  void setCustomDimension(int index, const std::optional<std::string>& value);

  bool isSessionOpen() const { return m_isSessionOpen; }
  const std::string& sessionUUID() const { return m_sessionUUID; }

  // The upload header record of the batch `number`.
  std::string blobHeaderStringWithSequenceNumber(int64_t number);
  // The user defaults' "_tallyra_install_id", else the store's, else a new one; written back to the defaults.
  std::string installationId();

 private:
  // Stages every record not yet staged under a new batch; false, staging nothing, when that fails.
  bool stage();
  void reopenPreviousSession();
  void addFlowEventWithName(const std::string& name, char type);
  bool saveApplicationFlow();  // holding m_flowLock
  CustomDimensions customDimensions();
  // "du": the vendor identifier from OS version 6.0 on, else the SHA-1 text of the MAC text.
  std::string systemIdentifier(const DeviceFacts& facts) const;
  void logMessage(const std::string& text) const;

  Services m_services;
  bool m_hasInitialized = false;
  bool m_isSessionOpen = false;
  float m_backgroundSessionTimeout = kBackgroundSessionTimeout;
  std::string m_sessionUUID;
  std::string m_applicationKey;
  double m_lastSessionStartTimestamp = 0;
  double m_sessionResumeTime = 0;
  std::optional<double> m_sessionCloseTime;
  std::recursive_mutex m_flowLock;  // guards the two flow lists
  std::string m_unstagedFlowEvents;
  std::string m_stagedFlowEvents;
  std::string m_screens;
  bool m_sessionHasBeenOpen = false;
  bool m_liveIOSApp = false;
};

}  // namespace zrtelemetry
