// The store the purchase plug-ins sell through: product requests, a payment queue of transactions, restores and
// the receipt check. The player's backend is the local store (ZRLocalStore.h); tests script their own. Every
// callback reaches its observer on the main thread; observers are held weakly, so one that is gone hears nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zrplugins {

// As the payment queue numbers them; a store may report other values, which the plug-ins treat as failures.
enum TransactionState : int { kPurchasing = 0, kPurchased = 1, kFailed = 2, kRestored = 3, kDeferred = 4 };

struct StoreProduct {
  std::string identifier;
  std::optional<std::string> title;
  std::optional<double> price;
  // The locale the price is shown in, with its currency ("de_DE@currency=EUR").
  std::optional<std::string> priceLocale;
};

struct StoreTransaction {
  std::string identifier;
  std::string productIdentifier;
  int state = kPurchasing;
  int64_t dateMs = 0;
  // For a restored transaction, the purchase it restores; otherwise empty and 0.
  std::string originalIdentifier;
  int64_t originalDateMs = 0;
  std::string error;  // why a failed transaction failed
  // The game was paused while the player confirmed this payment; the event that tells of the answer resumes it.
  bool confirmedOverPausedGame = false;
};
using TransactionPtr = std::shared_ptr<StoreTransaction>;

// One request for product data; the store answers it once, through its delegate.
class ProductsRequest {
 public:
  explicit ProductsRequest(std::set<std::string> identifiers) : m_identifiers(std::move(identifiers)) {}
  const std::set<std::string>& identifiers() const { return m_identifiers; }

 private:
  std::set<std::string> m_identifiers;
};
using ProductsRequestPtr = std::shared_ptr<ProductsRequest>;

struct ProductsResponse {
  std::vector<StoreProduct> products;
  std::vector<std::string> invalidIdentifiers;
};

class StoreObserver {
 public:
  virtual ~StoreObserver() = default;
  // A request's answer, then requestDidFinish; or requestDidFail alone.
  virtual void productsRequestDidReceiveResponse(const ProductsRequestPtr& request,
                                                 const ProductsResponse& response) = 0;
  virtual void requestDidFinish(const ProductsRequestPtr& request) = 0;
  virtual void requestDidFail(const ProductsRequestPtr& request, const std::string& error) = 0;
  // Transactions that are new or changed state, in the queue's order.
  virtual void paymentQueueUpdatedTransactions(const std::vector<TransactionPtr>& transactions) = 0;
  virtual void paymentQueueRestoreCompletedTransactionsFinished() = 0;
  virtual void paymentQueueRestoreCompletedTransactionsFailed(const std::string& error) = 0;
};

class Store {
 public:
  virtual ~Store() = default;
  virtual bool canMakePayments() const = 0;
  // Starts a request; its answer goes to `delegate` later, never during this call.
  virtual ProductsRequestPtr startProductsRequest(std::set<std::string> identifiers,
                                                  std::weak_ptr<StoreObserver> delegate) = 0;
  // From now on `observer` hears of every transaction update; transactions left unfinished by an earlier run
  // are delivered to it again.
  virtual void addTransactionObserver(std::weak_ptr<StoreObserver> observer) = 0;
  // Queues a payment of one unit of `product`.
  virtual void addPayment(const StoreProduct& product) = 0;
  // The transactions in the queue (not finished yet), oldest first.
  virtual std::vector<TransactionPtr> transactions() const = 0;
  virtual void finishTransaction(const TransactionPtr& transaction) = 0;
  // Delivers a restored transaction for each earlier purchase that can be restored, then reports the end.
  virtual void restoreCompletedTransactions() = 0;
  // The receipt check: whether the store vouches for a purchased or restored transaction. Nothing is granted
  // without it.
  virtual bool verifyTransaction(const StoreTransaction& transaction) const = 0;
};

}  // namespace zrplugins
