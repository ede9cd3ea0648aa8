/*
 * Keeps the local store's delivered transactions in a JSON file, each entry signed with an HMAC
 * under a per-installation key. The constructor loads the key and then the file, keeping only
 * entries whose signature matches. add, setStatus and remove change the list in memory and then
 * rewrite the whole file through save(), which creates the key when it is first needed. Refused
 * entries travel through every save as their original JSON. Once m_error is set, usable() is false
 * and every change is refused.
 */
#include "ZRStoreLedger.h"

#include <fcntl.h>
#include <jansson.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "ZRCryptoBase.h"
#include "ZRFileAside.h"
#include "ZRLog.h"

namespace zrplugins {

namespace {

constexpr size_t kKeyBytes = 32;
// 16 << 20 is 16777216 bytes; a larger ledger is not read, and load() treats it as unreadable.
constexpr std::streamoff kMaxLedgerBytes = 16 << 20;

using Json = std::unique_ptr<json_t, decltype(&json_decref)>;

const char* statusName(LedgerEntry::Status status) {
  return status == LedgerEntry::Status::Completed ? "completed" : "unfinished";
}

// Each field as its length, a colon and its bytes, so no two entries share a message.
void appendField(std::string& message, const std::string& field) {
  // The length prefix keeps field boundaries: "ab","c" gives "2:ab1:c" while "a","bc" gives
  // "1:a2:bc".
  message += std::to_string(field.size()) + ":" + field;
}

bool equalInConstantTime(const std::string& a, const std::string& b) {
  // Every byte is compared even after a mismatch, so the running time depends only on the length.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

std::optional<std::string> readSmallFile(const std::string& path, std::streamoff limit) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  // A failed open or an oversized file yields nothing, and callers treat that as unreadable.
  if (!file || file.tellg() > limit) return std::nullopt;
  file.seekg(0);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The entry a JSON object holds, when every member is there with its type; the signature in *signature.
std::optional<LedgerEntry> readEntry(json_t* object, std::string* signature) {
  json_t* transaction = json_object_get(object, "transaction");
  json_t* product = json_object_get(object, "product");
  json_t* consumable = json_object_get(object, "consumable");
  json_t* status = json_object_get(object, "status");
  json_t* date = json_object_get(object, "date_ms");
  json_t* signed_ = json_object_get(object, "signature");
  if (!json_is_string(transaction) || !json_is_string(product) || !json_is_boolean(consumable) ||
      !json_is_string(status) || !json_is_integer(date) || !json_is_string(signed_))
    return std::nullopt;
  const std::string statusText = json_string_value(status);
  // Any other status word makes the entry unreadable, so it is refused like one with a bad
  // signature.
  if (statusText != "unfinished" && statusText != "completed") return std::nullopt;
  *signature = json_string_value(signed_);
  return LedgerEntry{json_string_value(transaction), json_string_value(product), json_is_true(consumable),
                     statusText == "completed" ? LedgerEntry::Status::Completed : LedgerEntry::Status::Unfinished,
                     static_cast<int64_t>(json_integer_value(date))};
}

}  // namespace

StoreLedger::StoreLedger(std::string folder) : m_folder(std::move(folder)) {
  // When the key exists but cannot be used, load() is skipped and the ledger stays empty. With no
  // key file yet, load() still runs, but m_key is empty, so every entry fails the check.
  if (loadKey()) load();
}

std::string StoreLedger::sign(const LedgerEntry& entry, const std::string& key) {
  // The message is a fixed tag followed by each field with its length. The status goes in as its
  // word and the date as decimal text, so changing any field changes the signature.
  std::string message = "ledger-entry-1";
  appendField(message, entry.transaction);
  appendField(message, entry.product);
  appendField(message, entry.consumable ? "1" : "0");
  appendField(message, statusName(entry.status));
  appendField(message, std::to_string(entry.dateMs));
  uint8_t digest[zr::kMaxDigestLength];
  zr::SHA256_CTX().hmac(message.data(), message.size(), key.data(), key.size(), digest);
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  // 32 bytes is the size of a SHA-256 digest, giving 64 hex characters.
  for (size_t i = 0; i < 32; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// A key others can read lets them sign entries: it is made the user's alone again, or refused when it cannot be.
bool StoreLedger::keyIsPrivate() {
  struct stat facts {};
  // A missing file, or one with no group or other bits (mode & 077 == 0), passes untouched; 0644,
  // for example, has 044 set and is tightened to 0600.
  if (::stat(keyPath().c_str(), &facts) != 0 || (facts.st_mode & 077) == 0) return true;
  if (::chmod(keyPath().c_str(), 0600) != 0) {
    m_error = keyPath() + " is readable by others and cannot be made private: " + strerror(errno);
    return false;
  }
  LOGE("ZRStoreLedger", "%s was readable by others (mode %03o): made readable by the user alone", keyPath().c_str(),
       static_cast<unsigned>(facts.st_mode & 0777));
  return true;
}

bool StoreLedger::loadKey() {
  std::error_code ec;
  // A missing key is not an error: save() creates it through makeKey at the first change.
  if (!std::filesystem::exists(keyPath(), ec)) return true;  // made with the first entry
  if (!keyIsPrivate()) {
    LOGE("ZRStoreLedger", "the store's ledger is unusable: %s", m_error.c_str());
    return false;
  }
  // Files over 1024 bytes are not read, and anything other than exactly 32 bytes is rejected.
  if (auto key = readSmallFile(keyPath(), 1024)) {
    if (key->size() == kKeyBytes) {
      m_key = std::move(*key);
      return true;
    }
    m_error = keyPath() + " is not a ledger key (" + std::to_string(key->size()) + " bytes)";
  } else {
    m_error = keyPath() + " cannot be read";
  }
  LOGE("ZRStoreLedger", "the store's ledger is unusable: %s", m_error.c_str());
  return false;
}

bool StoreLedger::makeKey() {
  std::error_code ec;
  std::filesystem::create_directories(m_folder, ec);
  std::string key(kKeyBytes, '\0');
  // O_EXCL fails when a key already exists, so an existing key is never overwritten; mode 0600
  // makes the file owner-only from the moment it is created.
  const int fd = ::open(keyPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // All three steps (the open, the 32 random bytes and the full write) must succeed; && stops at
  // the first failure.
  const bool made = fd >= 0 && getrandom(key.data(), key.size(), 0) == static_cast<ssize_t>(key.size()) &&
                    ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  if (fd >= 0) ::close(fd);
  if (made) {
    m_key = std::move(key);
    return true;
  }
  // The file is removed only when this call created it.
  if (fd >= 0) std::filesystem::remove(keyPath(), ec);  // a key half written is no key
  LOGE("ZRStoreLedger", "%s could not be made: nothing can be bought", keyPath().c_str());
  return false;
}

void StoreLedger::load() {
  std::error_code ec;
  if (!std::filesystem::exists(ledgerPath(), ec)) return;
  auto text = readSmallFile(ledgerPath(), kMaxLedgerBytes);
  json_error_t parseError;
  // An unreadable or oversized file gives a null root, and json_object_get answers a null root
  // with null, so such a file lands in the set-aside branch.
  Json root(text ? json_loadb(text->data(), text->size(), 0, &parseError) : nullptr, &json_decref);
  json_t* entries = json_object_get(root.get(), "entries");
  if (!json_is_array(entries)) {
    // Kept aside rather than overwritten by the next change.
    std::string reason;
    auto aside = zrplatform::setFileAside(ledgerPath(), ".unreadable", &reason);
    // If the bad file cannot be moved, m_error blocks every later save, so the file is never
    // overwritten.
    if (!aside) {
      m_error = ledgerPath() + " is not a ledger and cannot be set aside: " + reason;
      LOGE("ZRStoreLedger", "the store's ledger is unusable: %s", m_error.c_str());
      return;
    }
    LOGE("ZRStoreLedger", "%s is not a ledger; moved to %s, nothing in it is delivered", ledgerPath().c_str(),
         aside->c_str());
    return;
  }
  for (size_t i = 0; i < json_array_size(entries); ++i) {
    json_t* object = json_array_get(entries, i);
    std::string signature;
    auto entry = readEntry(object, &signature);
    // Without this installation's key no entry can be vouched for.
    const bool vouched = entry && !m_key.empty() && equalInConstantTime(signature, sign(*entry, m_key));
    // The first vouched entry for a transaction is kept; later ones fall through to the branches
    // below.
    if (vouched && !find(entry->transaction)) {
      m_entries.push_back(std::move(*entry));
      continue;
    }
    if (vouched) {
      // One purchase, one delivery: a copy of a held transaction is dropped (the next change writes the entry
      // once), a finished one only telling that the purchase was finished.
      LOGE("ZRStoreLedger", "entry %zu of %s repeats transaction %s: it grants nothing", i + 1, ledgerPath().c_str(),
           entry->transaction.c_str());
      // markCompleted changes memory only, so the file records this at the next save.
      if (entry->status == LedgerEntry::Status::Completed) markCompleted(entry->transaction);
      continue;
    }
    LOGE("ZRStoreLedger", "entry %zu of %s fails its signature check: it grants nothing", i + 1,
         ledgerPath().c_str());
    // JSON_ENCODE_ANY also keeps entries that are not objects (a bare number, say), so save() can
    // write back exactly what was refused.
    char* dumped = json_dumps(object, JSON_COMPACT | JSON_ENCODE_ANY);
    if (dumped) m_refused.emplace_back(dumped);
    free(dumped);
  }
}

bool StoreLedger::save() {
  // The key is made only here, so no key file exists before the first change.
  if (m_key.empty() && !makeKey()) return false;
  Json root(json_object(), &json_decref);
  json_t* entries = json_array();
  json_object_set_new(root.get(), "version", json_integer(1));
  json_object_set_new(root.get(), "entries", entries);
  for (const auto& entry : m_entries) {
    json_t* object = json_object();
    json_object_set_new(object, "transaction", json_string(entry.transaction.c_str()));
    json_object_set_new(object, "product", json_string(entry.product.c_str()));
    json_object_set_new(object, "consumable", json_boolean(entry.consumable));
    json_object_set_new(object, "status", json_string(statusName(entry.status)));
    json_object_set_new(object, "date_ms", json_integer(entry.dateMs));
    // Entries are signed afresh at every save, so a status change gets a matching signature.
    json_object_set_new(object, "signature", json_string(sign(entry, m_key).c_str()));
    json_array_append_new(entries, object);
  }
  for (const auto& refused : m_refused) {
    // Refused entries go after the vouched ones; JSON_DECODE_ANY matches the ENCODE_ANY used when
    // they were kept.
    json_t* object = json_loads(refused.c_str(), JSON_DECODE_ANY, nullptr);
    if (object) json_array_append_new(entries, object);
  }
  const std::string temporary = ledgerPath() + ".new";
  // Writing to ".new", syncing it and then renaming means the old ledger stays whole until the new
  // one is complete on disk.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  bool written = fd >= 0 && json_dumpfd(root.get(), fd, JSON_INDENT(1)) == 0 && ::fsync(fd) == 0;
  // The result of close counts as well, since a failed close can mean the data never reached the
  // file.
  if (fd >= 0) written = ::close(fd) == 0 && written;
  written = written && std::rename(temporary.c_str(), ledgerPath().c_str()) == 0;
  if (!written) {
    std::remove(temporary.c_str());
    LOGE("ZRStoreLedger", "%s could not be written", ledgerPath().c_str());
  }
  return written;
}

const LedgerEntry* StoreLedger::find(const std::string& transaction) const {
  for (const auto& entry : m_entries)
    if (entry.transaction == transaction) return &entry;
  return nullptr;
}

bool StoreLedger::add(const LedgerEntry& entry) {
  // A transaction already held is refused without writing anything.
  if (!usable() || find(entry.transaction)) return false;
  m_entries.push_back(entry);
  return save();
}

void StoreLedger::markCompleted(const std::string& transaction) {
  for (auto& entry : m_entries)
    if (entry.transaction == transaction) entry.status = LedgerEntry::Status::Completed;
}

bool StoreLedger::setStatus(const std::string& transaction, LedgerEntry::Status status) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const LedgerEntry& entry) { return entry.transaction == transaction; });
  // Both the unusable case and the unknown transaction return false without writing.
  if (!usable() || it == m_entries.end()) return false;
  it->status = status;
  return save();
}

bool StoreLedger::remove(const std::string& transaction) {
  auto it = std::find_if(m_entries.begin(), m_entries.end(),
                         [&](const LedgerEntry& entry) { return entry.transaction == transaction; });
  if (!usable() || it == m_entries.end()) return false;
  m_entries.erase(it);
  return save();
}

}  // namespace zrplugins
