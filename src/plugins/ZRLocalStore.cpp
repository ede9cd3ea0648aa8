/*
 * Sells from a catalog file, records approved purchases in a ledger folder and hands out
 * transactions through an in-memory queue. Every answer to an observer is posted to the main queue
 * and first looks the store up through a weak reference, so a store destroyed in the meantime
 * answers nothing. A payment is delivered as purchasing, then settled by the configured answer or
 * by asking `confirm`. An approval writes an unfinished ledger entry; finishTransaction spends a
 * consumable or completes a non-consumable; restores turn completed non-consumables into new
 * restored transactions.
 */
#include "ZRLocalStore.h"

#include <sys/random.h>

#include <algorithm>
#include <chrono>

#include "ZRLog.h"
#include "ZRMainQueue.h"
#include "ZRPriceFormat.h"

namespace zrplugins {

namespace {

int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string newTransactionIdentifier() {
  unsigned char bytes[8] = {};
  // A short read also counts as failure. The fallback packs milliseconds × 1000 plus a per-process
  // counter into the eight bytes, lowest byte first.
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Unique within the ledger is all an identifier needs; the clock and a counter give that too.
    static uint64_t counter = 0;
    const uint64_t fallback = static_cast<uint64_t>(nowMs()) * 1000 + ++counter;
    for (size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(fallback >> (8 * i));
  }
  static const char kHex[] = "0123456789abcdef";
  std::string identifier = "L";
  // Each byte becomes two lowercase hex digits, high half first, so 0x3f gives "3f"; the
  // identifier is "L" plus 16 digits, 17 characters in all.
  for (unsigned char byte : bytes) {
    identifier += kHex[byte >> 4];
    identifier += kHex[byte & 15];
  }
  return identifier;
}

}  // namespace

std::optional<StoreAnswer> parseStoreAnswer(const std::string& text) {
  static const std::pair<const char*, StoreAnswer> kAnswers[] = {{"ask", StoreAnswer::Ask},
                                                                 {"approve", StoreAnswer::Approve},
                                                                 {"decline", StoreAnswer::Decline},
                                                                 {"fail", StoreAnswer::Fail},
                                                                 {"defer", StoreAnswer::Defer}};
  // Matching is exact and case-sensitive: "Approve" or " ask" gives nullopt.
  for (const auto& [name, answer] : kAnswers)
    if (text == name) return answer;
  return std::nullopt;
}

std::shared_ptr<LocalStore> LocalStore::create(LocalStoreSettings settings) {
  // The answers posted later find the store through weak_from_this, which needs the store owned by
  // a shared pointer from the start.
  return std::shared_ptr<LocalStore>(new LocalStore(std::move(settings)));
}

LocalStore::LocalStore(LocalStoreSettings settings)
    : m_settings(std::move(settings)), m_ledger(m_settings.ledgerFolder) {
  // A catalog that cannot be used is told of when the game asks for products (a game may sell none).
  m_catalog = StoreCatalog::load(m_settings.catalogPath, &m_catalogError);
  // Purchases delivered but not finished by an earlier run wait in the queue again.
  for (const auto& entry : m_ledger.entries()) {
    if (entry.status != LedgerEntry::Status::Unfinished) continue;
    // Rebuilt as purchased, with the entry's date and no original transaction, so observers added
    // later receive them and can finish them.
    m_queue.push_back(std::make_shared<StoreTransaction>(
        StoreTransaction{entry.transaction, entry.product, kPurchased, entry.dateMs, "", 0, ""}));
  }
}

bool LocalStore::canMakePayments() const { return m_catalog && m_ledger.usable(); }

void LocalStore::notifyObservers(std::function<void(StoreObserver&)> call) {
  zrplatform::mainQueue().post([self = weak_from_this(), call = std::move(call)] {
    auto store = self.lock();
    if (!store) return;
    // Iterates over a copy, so an observer that adds another observer during its call does not
    // disturb the loop; observers that have gone are skipped.
    const auto observers = store->m_observers;
    for (const auto& weak : observers)
      if (auto observer = weak.lock()) call(*observer);
  });
}

void LocalStore::deliver(std::vector<TransactionPtr> transactions) {
  notifyObservers([transactions = std::move(transactions)](StoreObserver& observer) {
    observer.paymentQueueUpdatedTransactions(transactions);
  });
}

ProductsRequestPtr LocalStore::startProductsRequest(std::set<std::string> identifiers,
                                                    std::weak_ptr<StoreObserver> delegate) {
  auto request = std::make_shared<ProductsRequest>(std::move(identifiers));
  std::optional<ProductsResponse> response;
  // The response is built now, against the catalog as it stands at the call; only the answer waits
  // for the main queue.
  if (m_catalog) {
    response.emplace();
    const std::string locale = m_settings.locale.empty() ? userLocale() : m_settings.locale;
    // Identifiers come from a set, so each one is answered once, in sorted order, either as a
    // product or as invalid.
    for (const auto& identifier : request->identifiers()) {
      if (const CatalogProduct* product = m_catalog->find(identifier)) {
        response->products.push_back(
            {identifier, product->title, product->price, priceLocale(locale, product->currency)});
      } else {
        response->invalidIdentifiers.push_back(identifier);
      }
    }
  }
  zrplatform::mainQueue().post([request, delegate, response, error = m_catalogError] {
    auto observer = delegate.lock();
    if (!observer) return;
    // Without a catalog, only requestDidFail is called, with the load error; requestDidFinish
    // follows only a response.
    if (!response) return observer->requestDidFail(request, "the product catalog cannot be used: " + error);
    observer->productsRequestDidReceiveResponse(request, *response);
    observer->requestDidFinish(request);
  });
  return request;
}

void LocalStore::addTransactionObserver(std::weak_ptr<StoreObserver> observer) {
  m_observers.push_back(observer);
  if (m_queue.empty()) return;
  // The queue is copied as it stands now and replayed to this observer alone.
  zrplatform::mainQueue().post([observer, queue = m_queue] {
    if (auto live = observer.lock()) live->paymentQueueUpdatedTransactions(queue);
  });
}

void LocalStore::addPayment(const StoreProduct& product) {
  auto transaction = std::make_shared<StoreTransaction>(
      StoreTransaction{newTransactionIdentifier(), product.identifier, kPurchasing, nowMs(), "", 0, ""});
  m_queue.push_back(transaction);
  deliver({transaction});
  // Answered after the queue has told of the purchasing transaction.
  zrplatform::mainQueue().post([self = weak_from_this(), transaction] {
    auto store = self.lock();
    if (!store) return;
    // The catalog is checked again when the answer runs; a product missing from it fails the
    // payment.
    const CatalogProduct* product = store->m_catalog ? store->m_catalog->find(transaction->productIdentifier) : nullptr;
    if (!product) return store->fail(transaction, "the product is not in the store's catalog");
    if (store->m_settings.answer != StoreAnswer::Ask) return store->answerPayment(transaction, store->m_settings.answer);
    if (!store->m_settings.confirm) return store->fail(transaction, "no one can confirm the payment");
    const std::string locale = store->m_settings.locale.empty() ? userLocale() : store->m_settings.locale;
    // The price shown for confirmation is formatted for the locale and the product's currency, or
    // left empty when it cannot be formatted.
    const std::string price = formatPrice(product->price, priceLocale(locale, product->currency)).value_or("");
    transaction->confirmedOverPausedGame = true;
    // The confirmation holds the store weakly, so an answer that arrives after the store is gone
    // settles nothing.
    store->m_settings.confirm(*product, price, [self = store->weak_from_this(), transaction](bool buy) {
      if (auto live = self.lock()) live->answerPayment(transaction, buy ? StoreAnswer::Approve : StoreAnswer::Decline);
    });
  });
}

void LocalStore::fail(const TransactionPtr& transaction, const std::string& reason) {
  LOGI("ZRLocalStore: the payment for %s failed: %s", transaction->productIdentifier.c_str(), reason.c_str());
  // A failed transaction stays in the queue until the game finishes it.
  transaction->state = kFailed;
  transaction->error = reason;
  deliver({transaction});
}

void LocalStore::answerPayment(const TransactionPtr& transaction, StoreAnswer answer) {
  switch (answer) {
    case StoreAnswer::Approve: {
      const CatalogProduct* product = m_catalog ? m_catalog->find(transaction->productIdentifier) : nullptr;
      // Consumable only when the catalog still has the product and marks it so. The entry starts
      // unfinished, so a run that ends before finishTransaction delivers it again.
      LedgerEntry entry{transaction->identifier, transaction->productIdentifier, product && product->consumable,
                        LedgerEntry::Status::Unfinished, transaction->dateMs};
      if (!m_ledger.add(entry)) return fail(transaction, "the purchase could not be recorded");
      transaction->state = kPurchased;
      return deliver({transaction});
    }
    case StoreAnswer::Defer:
      // Waits for an approval the local store never gives; it is not kept past the run.
      transaction->state = kDeferred;
      return deliver({transaction});
    case StoreAnswer::Decline:
      return fail(transaction, "the player cancelled it");
    case StoreAnswer::Fail:
    case StoreAnswer::Ask:
      return fail(transaction, "the store's settings fail every payment");
  }
}

void LocalStore::finishTransaction(const TransactionPtr& transaction) {
  auto it = std::find(m_queue.begin(), m_queue.end(), transaction);
  if (it == m_queue.end()) return;
  m_queue.erase(it);
  // Only purchased transactions touch the ledger; failed, deferred and restored ones are just
  // dropped from the queue, and a second finish finds nothing.
  if (transaction->state != kPurchased) return;
  const LedgerEntry* entry = m_ledger.find(transaction->identifier);
  if (!entry) return;
  // A consumed purchase is spent; a finished non-consumable stays for restores.
  if (entry->consumable) {
    m_ledger.remove(transaction->identifier);
  } else {
    m_ledger.setStatus(transaction->identifier, LedgerEntry::Status::Completed);
  }
}

void LocalStore::restoreCompletedTransactions() {
  if (!m_ledger.usable()) {
    const std::string error = m_ledger.error();
    return notifyObservers(
        [error](StoreObserver& observer) { observer.paymentQueueRestoreCompletedTransactionsFailed(error); });
  }
  std::vector<TransactionPtr> restored;
  for (const auto& entry : m_ledger.entries()) {
    // Only completed non-consumables come back; consumables and unfinished entries are skipped.
    if (entry.status != LedgerEntry::Status::Completed || entry.consumable) continue;
    // Each restore is a new transaction with a fresh identifier and the current time, carrying the
    // original identifier and date.
    restored.push_back(std::make_shared<StoreTransaction>(StoreTransaction{
        newTransactionIdentifier(), entry.product, kRestored, nowMs(), entry.transaction, entry.dateMs, ""}));
  }
  m_queue.insert(m_queue.end(), restored.begin(), restored.end());
  if (!restored.empty()) deliver(restored);
  // Posted after the delivery, so observers see the restored transactions before the finish; with
  // none restored, only the finish comes.
  notifyObservers([](StoreObserver& observer) { observer.paymentQueueRestoreCompletedTransactionsFinished(); });
}

bool LocalStore::verifyTransaction(const StoreTransaction& transaction) const {
  // The ledger holds only entries whose signature held when it was read, and those this run signed.
  if (transaction.state == kPurchased) {
    const LedgerEntry* entry = m_ledger.find(transaction.identifier);
    return entry && entry->product == transaction.productIdentifier;
  }
  // A restored transaction is checked against its original entry, which must still be a completed
  // non-consumable of the same product; every other state fails. A consumed purchase, removed on
  // finishing, no longer verifies.
  if (transaction.state == kRestored) {
    const LedgerEntry* entry = m_ledger.find(transaction.originalIdentifier);
    return entry && entry->product == transaction.productIdentifier && !entry->consumable &&
           entry->status == LedgerEntry::Status::Completed;
  }
  return false;
}

}  // namespace zrplugins
