// A store the tests script: it records what the plug-in asks of it and answers only when told to.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ZRStore.h"

namespace zrtest {

class FakeStore : public zrplugins::Store {
 public:
  struct Request {
    zrplugins::ProductsRequestPtr request;
    std::weak_ptr<zrplugins::StoreObserver> delegate;
  };

  bool canPay = true;
  std::vector<Request> requests;
  std::vector<std::string> payments;  // product identifiers, in order
  std::vector<std::string> finished;  // transaction identifiers, in order
  int restores = 0;
  std::set<std::string> refused;  // transaction identifiers the receipt check refuses
  std::vector<zrplugins::TransactionPtr> queue;

  bool canMakePayments() const override { return canPay; }
  zrplugins::ProductsRequestPtr startProductsRequest(std::set<std::string> identifiers,
                                                     std::weak_ptr<zrplugins::StoreObserver> delegate) override {
    requests.push_back({std::make_shared<zrplugins::ProductsRequest>(std::move(identifiers)), delegate});
    return requests.back().request;
  }
  void addTransactionObserver(std::weak_ptr<zrplugins::StoreObserver> added) override { observer = added; }
  void addPayment(const zrplugins::StoreProduct& product) override { payments.push_back(product.identifier); }
  std::vector<zrplugins::TransactionPtr> transactions() const override { return queue; }
  void finishTransaction(const zrplugins::TransactionPtr& transaction) override {
    finished.push_back(transaction->identifier);
    queue.erase(std::remove(queue.begin(), queue.end(), transaction), queue.end());
  }
  void restoreCompletedTransactions() override { ++restores; }
  bool verifyTransaction(const zrplugins::StoreTransaction& transaction) const override {
    return !refused.count(transaction.identifier);
  }

  // Answers request `index` with products (title "T-id", price 1.5 in en_US dollars) for `ids`, the rest invalid.
  void answer(size_t index, const std::vector<std::string>& ids) {
    zrplugins::ProductsResponse response;
    for (const auto& id : requests[index].request->identifiers()) {
      if (std::find(ids.begin(), ids.end(), id) != ids.end())
        response.products.push_back({id, "T-" + id, 1.5, "en_US@currency=USD"});
      else
        response.invalidIdentifiers.push_back(id);
    }
    answer(index, response);
  }
  void answer(size_t index, const zrplugins::ProductsResponse& response) {
    auto delegate = requests[index].delegate.lock();
    delegate->productsRequestDidReceiveResponse(requests[index].request, response);
    delegate->requestDidFinish(requests[index].request);
  }
  void failRequest(size_t index) { requests[index].delegate.lock()->requestDidFail(requests[index].request, "offline"); }

  // Puts a transaction in the queue (or changes the state of the one with that id) and tells the observer.
  zrplugins::TransactionPtr update(const std::string& id, const std::string& product, int state) {
    zrplugins::TransactionPtr transaction;
    for (const auto& queued : queue)
      if (queued->identifier == id) transaction = queued;
    if (!transaction) {
      transaction = std::make_shared<zrplugins::StoreTransaction>();
      transaction->identifier = id;
      transaction->productIdentifier = product;
      queue.push_back(transaction);
    }
    transaction->state = state;
    observer.lock()->paymentQueueUpdatedTransactions({transaction});
    return transaction;
  }
  void restoreFinished() { observer.lock()->paymentQueueRestoreCompletedTransactionsFinished(); }

  std::weak_ptr<zrplugins::StoreObserver> observer;
};

}  // namespace zrtest
