// The local store's ledger: the transactions it has delivered, kept in the player's data folder so that a
// purchase not yet finished is delivered again after a relaunch and a finished non-consumable can be restored.
//
// Each entry is signed with HMAC-SHA-256 under a key of this installation (a random file beside the ledger, made
// with the first entry, readable by the user alone; nothing is written before a purchase). An entry whose signature does not hold (an edited or copied ledger)
// grants nothing: it is kept in the file as it was, reported once, and never delivered or restored. A copy of an
// entry the file holds before it grants nothing either (reported, and dropped by the next change; a finished copy
// marks the entry finished). A key file readable by others is made the user's alone (logged).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zrplugins {

struct LedgerEntry {
  enum class Status { Unfinished, Completed };
  std::string transaction;
  std::string product;
  bool consumable = false;
  Status status = Status::Unfinished;
  int64_t dateMs = 0;
};

class StoreLedger {
 public:
  // The ledger of `folder` (ledger.json and ledger.key). When the key is there but cannot be read the ledger is
  // unusable: it holds nothing and refuses every change.
  explicit StoreLedger(std::string folder);

  bool usable() const { return m_error.empty(); }
  const std::string& error() const { return m_error; }
  // The entries whose signature holds, oldest first.
  const std::vector<LedgerEntry>& entries() const { return m_entries; }
  const LedgerEntry* find(const std::string& transaction) const;

  // Each change is written at once (a new file renamed over the old); false, logged, when it could not be.
  bool add(const LedgerEntry& entry);
  bool setStatus(const std::string& transaction, LedgerEntry::Status status);
  bool remove(const std::string& transaction);

  std::string ledgerPath() const { return m_folder + "/ledger.json"; }
  std::string keyPath() const { return m_folder + "/ledger.key"; }

  // The signature of an entry under `key`, as hex text.
  static std::string sign(const LedgerEntry& entry, const std::string& key);

 private:
  bool keyIsPrivate();
  bool loadKey();
  bool makeKey();
  void load();
  void markCompleted(const std::string& transaction);
  bool save();

  std::string m_folder;
  std::string m_key;
  std::string m_error;
  std::vector<LedgerEntry> m_entries;
  std::vector<std::string> m_refused;  // entries whose signature failed, as the file held them (JSON)
};

}  // namespace zrplugins
