// The purchase plug-in ("os7InAppPurchase"): the game buys, consumes and restores products of its purchase table
// (ZRPurchaseTable.h) through four operations, and hears of results through external events:
//
//   10 iapBuyItem(id)              "InAppSuccess" / "InAppFailure" (a game paused under the store's sheet plays
//                                  again first; the plug-in plays only to end such a pause)
//   11 iapConsumeItem(id)          spends a bought consumable
//   12 iapRequestPurchaseData(start, end)   titles and prices of rows start..end-1 (from 1; end < 1: to the last)
//                                  "InAppPurchaseDataReceived" / "InAppPurchaseDataNotAvailable"
//   13 iapRestoreItems()           "InAppSuccess" for each restored product, then "InAppRestore"
//
// Column 4 of the table follows each product: "unpurchased", "pending", "purchased". The table is written before
// every event, so a script reads the new state on the event. A transaction is granted only once the store's
// receipt check vouches for it. Main thread only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ZRExternalFunctionTypes.h"
#include "ZRInAppPurchaseSupport.h"

namespace zrplugins {

class ZROS7InAppPurchaseSupport : public ZRInAppPurchaseSupport {
 public:
  static const char* pluginIdentifier() { return "os7InAppPurchase"; }

  // Over the store the player's store factory gives (ZRStoreFactory.h).
  explicit ZROS7InAppPurchaseSupport(zrshell::ZRGameViewController* controller);

  void iapBuyItem(zrshell::ZRGameViewController*, ZRExternalObject item);
  void iapConsumeItem(zrshell::ZRGameViewController*, ZRExternalObject item);
  void iapRequestPurchaseData(zrshell::ZRGameViewController*, int32_t startIndex, int32_t endIndex);
  void iapRestoreItems(zrshell::ZRGameViewController*);

  void productsRequestDidReceiveResponse(const ProductsRequestPtr& request, const ProductsResponse& response) override;
  void requestDidFinish(const ProductsRequestPtr& request) override;
  void requestDidFail(const ProductsRequestPtr& request, const std::string& error) override;
  void paymentQueueUpdatedTransactions(const std::vector<TransactionPtr>& transactions) override;
  void paymentQueueRestoreCompletedTransactionsFinished() override;
  void paymentQueueRestoreCompletedTransactionsFailed(const std::string& error) override;

  // Writes each row's purchase state and finishes the transactions that are done with.
  void updatePurchaseTable();

  bool usingNewIAPSystem() const { return m_usingNewIAPSystem; }
  const std::set<std::string>& boughtProducts() const { return m_bought; }
  size_t requestsInFlight() const { return m_requests.size(); }

 protected:
  void registerExternalFunctions() override;

 private:
  void completeTransaction(const TransactionPtr& transaction);
  void failTransaction(const TransactionPtr& transaction);
  void releaseRequest(const ProductsRequestPtr& request);
  // Logs the transactions of the queue whose product no row lists.
  void warnAboutUnlistedTransactions();

  bool m_usingNewIAPSystem = false;
  std::map<std::string, StoreProduct> m_products;
  std::set<std::string> m_bought;
  // Every request in flight: each answer releases its own.
  std::vector<ProductsRequestPtr> m_requests;
};

}  // namespace zrplugins
