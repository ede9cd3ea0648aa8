// The local store's files: a bundle's product catalog (JSON) and the ledger of the player's data folder, read
// under a fixed installation key. The first byte chooses the reader; the rest is the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>

#include "FuzzSupport.h"
#include "ZRStoreCatalog.h"
#include "ZRStoreLedger.h"

namespace {

// The key the ledger seeds of fuzz/corpus/store_files/ are signed with: 32 bytes of 'k'.
const std::string kLedgerKey(32, 'k');

void checkCatalog(const std::string& text) {
  std::string error;
  auto catalog = zrplugins::StoreCatalog::parse(text, &error);
  if (!catalog) {
    zrfuzz::require(!error.empty(), "a refused catalog says why");
    return;
  }
  std::set<std::string> identifiers;
  for (const auto& product : catalog->products()) {
    zrfuzz::require(!product.identifier.empty(), "no product has an empty identifier");
    zrfuzz::require(identifiers.insert(product.identifier).second, "no identifier is repeated");
    zrfuzz::require(std::isfinite(product.price) && product.price >= 0, "prices are numbers of at least 0");
    zrfuzz::require(product.currency.size() == 3, "currencies are three letters");
    zrfuzz::require(catalog->find(product.identifier) != nullptr, "every product is found by its identifier");
  }
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A change rewrites the file; the entries that held before it hold after it, and the ones refused stay refused.
void checkLedger(const std::string& bytes) {
  static const zrfuzz::ScratchFolder folder;
  folder.empty();
  zrplugins::StoreLedger ledger(folder.path());
  writeFile(ledger.keyPath(), kLedgerKey);
  writeFile(ledger.ledgerPath(), bytes);
  zrplugins::StoreLedger read(folder.path());
  zrfuzz::require(read.usable(), "a ledger with its key is usable whatever the file holds");
  const size_t held = read.entries().size();
  if (held == 0) return;
  const std::string first = read.entries().front().transaction;
  zrfuzz::require(read.setStatus(first, zrplugins::LedgerEntry::Status::Completed), "a held entry can change");
  zrplugins::StoreLedger again(folder.path());
  zrfuzz::require(again.entries().size() == held, "a rewritten ledger holds the same entries");
  zrfuzz::require(again.find(first) && again.find(first)->status == zrplugins::LedgerEntry::Status::Completed,
                  "the change is kept");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto input = zrfuzz::chooseReader(data, size);
  if (!input) return 0;
  if (input->choice & 1)
    checkLedger(input->bytes);
  else
    checkCatalog(input->bytes);
  return 0;
}
