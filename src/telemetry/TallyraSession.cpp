/*
 * Runs the metrics session's life cycle over the store. initialize accepts the application key.
 * open writes a session-start record inside a savepoint. close writes a close record and then the
 * flow record. resume either reopens the last session or opens a new one. Tagged events become
 * records of their own, and tagged events and screens also append to in-memory flow and screen
 * lists that close and staging write out later. Nothing opens before a key is accepted, and
 * nothing is tagged without an open session.
 */
#include "TallyraSession.h"

#include "TallyraDatabase.h"
#include "UploaderThread.h"
#include "ZRAppKey.h"
#include "ZRClock.h"
#include "ZRUUID.h"
#include "ZRUserDefaults.h"

namespace zrtelemetry {

// Only the first call across both overloads builds the session, and later facts are ignored. The
// log function is left empty, so logMessage drops every diagnostic of the shared session.
TallyraSession& TallyraSession::sharedTallyraSession(const DeviceFactsProvider& facts) {
  static TallyraSession& session = *new TallyraSession({TallyraDatabase::sharedTallyraDatabase(),
                                                        UploaderThread::sharedUploaderThread(),
                                                        facts,
                                                        &zrplatform::standardUserDefaults(),
                                                        zrplatform::clock::wall,
                                                        newUUID,
                                                        {}});
  return session;
}

TallyraSession& TallyraSession::sharedTallyraSession() {
  // Kept alive for the whole process because the session's Services holds only a reference to the
  // facts.
  static const LinuxDeviceFacts& unprofiled = *new LinuxDeviceFacts(ProfileKind::None);
  return sharedTallyraSession(unprofiled);
}

TallyraSession::TallyraSession(Services services) : m_services(std::move(services)) {
  // Fixed at construction: the header's live-app flag is true only when the facts' profile is
  // Store.
  m_liveIOSApp = m_services.facts.facts().profile == ProfileKind::Store;
}

void TallyraSession::logMessage(const std::string& text) const {
  if (m_services.log) m_services.log(text);
}

void TallyraSession::startSession(const std::string& applicationKey) {
  // initialize's result is ignored, so a second call with any key still reaches open, which runs
  // with the key accepted first.
  initialize(applicationKey);
  open();
  upload();
}

bool TallyraSession::initialize(const std::string& applicationKey) {
  if (m_hasInitialized) {
    logMessage("Object has already been initialized.");
    return false;
  }
  if (applicationKey.empty()) {
    logMessage("App key is null or empty.");
    return false;
  }
  if (!isValidStringFor(applicationKey)) {
    logMessage("App key may only contain dashes and alphanumeric characters.");
    return false;
  }
  m_applicationKey = applicationKey;
  m_hasInitialized = true;
  logMessage("Object Initialized.  Application's key is: " + applicationKey);
  return true;
}

void TallyraSession::open() {
  TallyraDatabase& store = m_services.store;
  // Preconditions, in order: a key has been accepted and no session is open, the user is not opted
  // out, and fewer than kMaxStoredEvents (1000) events are stored. At 1000 stored events no
  // session opens.
  if (!m_hasInitialized || m_isSessionOpen) return logMessage("Unable to open session.");
  if (store.isOptedOut()) return logMessage("Can't open session because user is opted out.");
  if (store.eventCount() >= kMaxStoredEvents)
    return logMessage("Maximum number of events stored in database. Session not opened.");

  m_sessionResumeTime = m_services.now();
  {
    // The flow lists and the screen list start empty for each new session. The flow lists are
    // cleared under m_flowLock, which staging also holds.
    std::lock_guard flow(m_flowLock);
    m_unstagedFlowEvents.clear();
    m_stagedFlowEvents.clear();
  }
  m_screens.clear();
  // The timestamp, the session number and the start record succeed or fail together. Any failed
  // step ends at the rollback below, and the session stays closed.
  const bool savepoint = store.beginTransaction(Savepoint::OpenSession);
  m_lastSessionStartTimestamp = m_sessionResumeTime;
  int64_t number = 0;
  // number receives the incremented session number, which the start record carries.
  if (savepoint && store.setLastsessionStartTimestamp(m_lastSessionStartTimestamp) &&
      store.incrementLastSessionNumber(&number)) {
    m_sessionUUID = m_services.newUUID();
    if (store.addEventWithBlobString(
            sessionStartRecord(m_sessionUUID, m_lastSessionStartTimestamp, number, customDimensions()))) {
      store.releaseTransaction(Savepoint::OpenSession);
      m_isSessionOpen = true;
      // This flag is what lets resume reopen this session later.
      m_sessionHasBeenOpen = true;
      return logMessage("Succesfully opened session. UUID is: " + m_sessionUUID);
    }
  }
  store.rollbackTransaction(Savepoint::OpenSession);
  logMessage("Failed to open session.");
}

void TallyraSession::resume() {
  if (m_isSessionOpen) return;
  if (m_services.store.isOptedOut()) return logMessage("Can't resume session because user is opted out.");
  // Reopens when a session has been open and either no close time is held (one that ended without
  // close, as by opting out) or the gap since close is within the timeout. For example, with 15 s,
  // a session closed at 100 and resumed at 110 is reopened, while one resumed at 120 opens anew.
  if (m_sessionHasBeenOpen &&
      (!m_sessionCloseTime || m_services.now() - *m_sessionCloseTime <= m_backgroundSessionTimeout)) {
    logMessage("Resume called - Resuming previous session.");
    reopenPreviousSession();
  } else {
    logMessage("Resume called - Opening a new session.");
    open();
  }
  // Cleared whichever branch ran, even when open failed, so a later resume no longer measures from
  // this close.
  m_sessionCloseTime.reset();
}

void TallyraSession::reopenPreviousSession() {
  if (!m_sessionHasBeenOpen)
    return logMessage("Unable to reopen previous session, because a previous session was never opened.");
  m_sessionResumeTime = m_services.now();
  // The session UUID, start timestamp, flow lists and screen list are left as they were, so the
  // next close record again covers the session from its original start.
  m_services.store.removeLastCloseAndFlowEvents();
  m_isSessionOpen = true;
}

void TallyraSession::close() {
  if (!m_isSessionOpen) return logMessage("Unable to close session");
  const double now = m_services.now();
  // The close time is kept before the store is tried, so resume measures from it even if the
  // record is lost.
  m_sessionCloseTime = now;
  const bool stored = m_services.store.addCloseEventWithBlobString(closeRecord(
      m_sessionUUID, m_services.newUUID(), m_lastSessionStartTimestamp, now, m_screens, customDimensions()));
  // The session counts as closed even when its record could not be stored.
  m_isSessionOpen = false;
  bool flowSaved = false;
  // A flow record follows only a stored close record.
  if (stored) {
    std::lock_guard flow(m_flowLock);
    flowSaved = saveApplicationFlow();
  }
  logMessage(stored && flowSaved ? "Session succesfully closed." : "Failed to record session close.");
}

bool TallyraSession::saveApplicationFlow() {
  // Nothing new to record counts as success, so close and stage go on.
  if (m_unstagedFlowEvents.empty()) return true;
  // The flow record carries both lists: the entries already staged as well as the new ones.
  return m_services.store.addFlowEventWithBlobString(
      flowRecord(m_services.newUUID(), m_lastSessionStartTimestamp, m_unstagedFlowEvents, m_stagedFlowEvents));
}

void TallyraSession::tagEvent(const std::string& name, const Attributes* attributes,
                              const Attributes* reportAttributes) {
  if (!m_isSessionOpen) return logMessage("Cannot tag an event because the session is not open.");
  if (name.empty()) return logMessage("Event tagged without a name. Skipping.");
  // The record is committed on its own before any staging: a staging that fails or is rolled back never takes it
  // along.
  if (m_services.store.addEventWithBlobString(eventRecord(m_services.newUUID(), m_applicationKey, m_sessionUUID, name,
                                                          m_services.now(), customDimensions(), attributes,
                                                          reportAttributes))) {
    // A flow entry is added only for an event whose record was stored.
    addFlowEventWithName(name, 'e');
    logMessage("Tagged event: " + name);
  } else {
    logMessage("Failed to tag event.");
  }
  // Uploads after every tag, stored or not. upload returns at once when there is no collector.
  upload();
}

void TallyraSession::tagScreen(const std::string& name) {
  if (!m_isSessionOpen) return logMessage("Cannot tag a screen because the session is not open.");
  // Unlike tagEvent, this accepts an empty name, and nothing reaches the store until close.
  addFlowEventWithName(name, 's');
  if (!m_screens.empty()) m_screens += ',';
  m_screens += screenEntry(name);
  logMessage("Tagged screen: " + name);
}

void TallyraSession::addFlowEventWithName(const std::string& name, char type) {
  std::lock_guard flow(m_flowLock);
  if (!m_unstagedFlowEvents.empty()) m_unstagedFlowEvents += ',';
  // Appends one entry, then drops the oldest entries so the list stays within kMaxFlowBytes
  // (16,384 bytes).
  m_unstagedFlowEvents += flowEntry(type, name);
  keepNewestFlowEntries(m_unstagedFlowEvents, kMaxFlowBytes);
}

void TallyraSession::setOptIn(bool optIn) {
  TallyraDatabase& store = m_services.store;
  // isOptedIn reads the store, so the request is compared with the stored flag.
  if (optIn == isOptedIn()) return logMessage("Opt status unchanged.");
  // The flag is part of the change: an opt-out recorded but not in force would keep sessions opening.
  if (store.beginTransaction(Savepoint::SetOpt) &&
      store.addEventWithBlobString(optRecord(m_applicationKey, optIn, m_services.now())) && store.setOptedOut(!optIn)) {
    // Opting out marks the session closed without a close record and without setting a close time.
    if (!optIn) m_isSessionOpen = false;
    store.releaseTransaction(Savepoint::SetOpt);
    return logMessage(std::string("Application opted ") + (optIn ? "in" : "out"));
  }
  store.rollbackTransaction(Savepoint::SetOpt);
  logMessage("Failed to update opt state.");
}

bool TallyraSession::isOptedIn() { return !m_services.store.isOptedOut(); }

void TallyraSession::setCustomDimension(int index, const std::optional<std::string>& value) {
  // Indices outside 0 to 3 are refused before the store is asked.
  if (index < 0 || index > 3) return logMessage("Only valid dimensions are 0 - 3");
  if (!m_services.store.setCustomDimension(index, value)) logMessage("Unable to set custom dimensions.");
}

// Read from the store for each record, so a dimension set mid-session shows in the next record.
CustomDimensions TallyraSession::customDimensions() { return m_services.store.customDimensions(); }

}  // namespace zrtelemetry
