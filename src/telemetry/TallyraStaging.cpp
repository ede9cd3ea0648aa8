// The session's side of an upload: staging the stored records under a batch header, and the header's facts.
#include <cstdlib>

#include "TallyraDatabase.h"
#include "TallyraSession.h"
#include "UploaderThread.h"
#include "ZRTelemetryCrypto.h"
#include "ZRUserDefaults.h"

namespace zrtelemetry {

namespace {

// The user-defaults key under which installationId keeps the identifier it settles on.
constexpr const char* kInstallIdKey = "_tallyra_install_id";
// Compared with the leading number of osVersion as strtod reads it. "5.1.1" gives 5.1, which is
// below, so the MAC digest is used. "10.3" gives the vendor identifier. Text with no leading
// number gives 0.
constexpr double kVendorIdentifierSince = 6.0;

}  // namespace

void TallyraSession::upload() {
  UploaderThread& uploader = m_services.uploader;
  // Without a collector the records stay as they are: staged, they would only wait all the same.
  if (!uploader.hasCollector()) return;
  // While a send is running, new records stay unstaged for the next upload.
  if (uploader.isUploading()) return logMessage("An upload is already in progress. Aborting.");
  if (stage()) uploader.uploaderThreadwithApplicationKey(m_applicationKey);
}

bool TallyraSession::stage() {
  TallyraDatabase& store = m_services.store;
  // The savepoint comes first, then the flow lock, so the flow record, header and staged events
  // commit together.
  const bool savepoint = store.beginTransaction(Savepoint::StageUpload);
  std::lock_guard flow(m_flowLock);
  bool staged = savepoint && saveApplicationFlow();
  // With no unstaged events no header is written, yet any flow record still commits.
  if (staged && store.unstagedEventCount() > 0) {
    int64_t number = 0;
    staged = store.getNextUploadNumber(&number) &&
             store.addHeaderWithSequenceNumber(number, blobHeaderStringWithSequenceNumber(number), nullptr) &&
             store.stageEventsForUpload(number);
  }
  if (!staged) {
    store.rollbackTransaction(Savepoint::StageUpload);
    logMessage("Failed to start upload.");
    return false;
  }
  store.releaseTransaction(Savepoint::StageUpload);
  // The entries move to the staged list only after the commit. After a rollback they stay
  // unstaged, and the next stage writes them again. For example, unstaged {"e":"a"} and staged
  // {"s":"b"} become staged {"s":"b"},{"e":"a"}, trimmed to kMaxFlowBytes.
  if (!m_unstagedFlowEvents.empty()) {
    if (!m_stagedFlowEvents.empty()) m_stagedFlowEvents += ',';
    m_stagedFlowEvents += m_unstagedFlowEvents;
    keepNewestFlowEntries(m_stagedFlowEvents, kMaxFlowBytes);
    m_unstagedFlowEvents.clear();
  }
  return true;
}

std::string TallyraSession::blobHeaderStringWithSequenceNumber(int64_t number) {
  const DeviceFacts facts = m_services.facts.facts();
  HeaderFacts header;
  // installationId also writes the identifier back to the user defaults.
  header.installId = installationId();
  header.applicationKey = m_applicationKey;
  header.appVersion = facts.appVersion;
  header.systemIdentifier = systemIdentifier(facts);
  header.deviceModel = facts.deviceModel;
  header.osVersion = facts.osVersion;
  header.machine = facts.machine;
  header.userId = facts.userId;
  header.username = facts.username;
  header.releaseId = facts.releaseId;
  header.liveApp = m_liveIOSApp;
  header.macDigest = ZRCrypto::createDigestStringForString(facts.macAddress);
  header.freeMemory = facts.freeMemory;
  header.languageName = facts.languageName;
  header.countryName = facts.countryName;
  header.countryCode = facts.countryCode;
  // Each header gets a fresh UUID and the store's creation time.
  return headerRecord(number, m_services.store.createdTimestamp(), m_services.newUUID(), header);
}

std::string TallyraSession::systemIdentifier(const DeviceFacts& facts) const {
  if (strtod(facts.osVersion.c_str(), nullptr) >= kVendorIdentifierSince) return facts.vendorIdentifier;
  return ZRCrypto::createDigestStringForString(facts.macAddress);
}

std::string TallyraSession::installationId() {
  zrplatform::UserDefaults* defaults = m_services.defaults;
  // Without user defaults the lookup goes straight to the store.
  std::optional<std::string> id = defaults ? defaults->string(kInstallIdKey) : std::nullopt;
  if (!id) {
    logMessage("Install ID not found in preferences, checking DB");
    id = m_services.store.installId();
  }
  if (!id) {
    logMessage("Install ID not find one in database, generating a new one.");
    id = m_services.newUUID();
  }
  // Whatever identifier was settled on is written back each time, so later calls find it in the
  // defaults first.
  if (defaults) {
    defaults->setString(kInstallIdKey, *id);
    defaults->synchronize();
  }
  return *id;
}

}  // namespace zrtelemetry
