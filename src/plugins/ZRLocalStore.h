// The player's store: sells the products of the bundle's catalog (ZRStoreCatalog.h) without moving any money.
// Each payment is confirmed on a sheet the player answers (or by the unattended answer of the settings), and
// every purchase is written to the signed ledger (ZRStoreLedger.h) in the player's data folder, which gives the
// queue's behaviour across runs: an unfinished purchase is delivered again at the next launch, and finished
// non-consumables are restored on request. Main thread only; its callbacks go through the main queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZRStore.h"
#include "ZRStoreCatalog.h"
#include "ZRStoreLedger.h"

namespace zrplugins {

// How payments are answered: on the sheet (Ask), or at once for unattended runs.
enum class StoreAnswer { Ask, Approve, Decline, Fail, Defer };
// "ask", "approve", "decline", "fail" or "defer".
std::optional<StoreAnswer> parseStoreAnswer(const std::string& text);

// Shows the product and its price text over the paused game and answers true for Buy, false for Cancel, once.
using ConfirmPayment =
    std::function<void(const CatalogProduct& product, const std::string& priceText, std::function<void(bool)>)>;

struct LocalStoreSettings {
  std::string catalogPath;
  std::string ledgerFolder;
  std::string locale;  // the user's locale, e.g. "en_US"
  StoreAnswer answer = StoreAnswer::Ask;
  ConfirmPayment confirm;  // asked when the answer is Ask; without it such payments fail
};

class LocalStore : public Store, public std::enable_shared_from_this<LocalStore> {
 public:
  static std::shared_ptr<LocalStore> create(LocalStoreSettings settings);

  bool canMakePayments() const override;
  ProductsRequestPtr startProductsRequest(std::set<std::string> identifiers,
                                          std::weak_ptr<StoreObserver> delegate) override;
  void addTransactionObserver(std::weak_ptr<StoreObserver> observer) override;
  void addPayment(const StoreProduct& product) override;
  std::vector<TransactionPtr> transactions() const override { return m_queue; }
  void finishTransaction(const TransactionPtr& transaction) override;
  void restoreCompletedTransactions() override;
  bool verifyTransaction(const StoreTransaction& transaction) const override;

  const StoreLedger& ledger() const { return m_ledger; }

 private:
  explicit LocalStore(LocalStoreSettings settings);
  // Posts `call` for every observer still alive, at the next drain of the main queue.
  void notifyObservers(std::function<void(StoreObserver&)> call);
  void deliver(std::vector<TransactionPtr> transactions);
  void answerPayment(const TransactionPtr& transaction, StoreAnswer answer);
  void fail(const TransactionPtr& transaction, const std::string& reason);

  LocalStoreSettings m_settings;
  std::optional<StoreCatalog> m_catalog;
  std::string m_catalogError;
  StoreLedger m_ledger;
  std::vector<TransactionPtr> m_queue;
  std::vector<std::weak_ptr<StoreObserver>> m_observers;
};

}  // namespace zrplugins
