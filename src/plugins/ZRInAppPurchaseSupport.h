// The first generation of the purchase plug-in ("inAppPurchase"): never made by the plug-in manager, it is the
// base of the purchase plug-in (ZROS7InAppPurchaseSupport.h), which uses its event steps, the dismissal step they
// share and the ending of a restore. Its own single-product purchase flow is kept for that class's first answers
// and is otherwise not reached. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TallyraRecords.h"
#include "ZRPluginSupport.h"
#include "ZRStore.h"

struct ZR_State;

namespace zroverlay {
class View;
}

namespace zrplugins {

// The metrics event of a restored purchase.
inline constexpr const char* ZRDataWareHouseInAppPurchaseRestore = "restore";

// A transaction's purchase record: "product_id", "transaction_id", "original_transaction_id", "purchase_date_ms"
// and "original_purchase_date_ms", each present only when the transaction has it.
using PurchaseRecord = std::map<std::string, std::string>;
PurchaseRecord purchaseRecord(const StoreTransaction& transaction);

class ZRInAppPurchaseSupport : public zrshell::ZRPluginSupport, public StoreObserver {
 public:
  static const char* pluginIdentifier() { return "inAppPurchase"; }

  ZRInAppPurchaseSupport(zrshell::ZRGameViewController* controller, std::shared_ptr<Store> store);

  // The engine state of the controller's game (null without a controller).
  ZR_State* gameState() const;
  Store& store() const { return *m_store; }

  // Each runs the dismissal step, then raises its event; `resume` when the game was paused for what it answers.
  void callInAppSuccess(bool resume);
  void callInAppFailure(bool resume);
  void callInAppCancelled(bool resume);
  // Raises "InAppRestore" with the restored products listed since the last call, emptying the list. Nothing paused
  // the game for a restore, so nothing resumes it.
  void callInAppRestore();
  // The dismissal step: the progress view goes if it is showing, and with `resume` the game plays. A play that
  // ends no pause made for the purchase would start the game behind the start-up screen, or under another screen.
  void purchaseItemControllerWasDismissed(bool resume);

  // Store answers of the single-product flow.
  void productsRequestDidReceiveResponse(const ProductsRequestPtr& request, const ProductsResponse& response) override;
  void requestDidFinish(const ProductsRequestPtr&) override {}
  void requestDidFail(const ProductsRequestPtr& request, const std::string& error) override;
  void paymentQueueUpdatedTransactions(const std::vector<TransactionPtr>&) override {}
  void paymentQueueRestoreCompletedTransactionsFinished() override { callInAppRestore(); }
  void paymentQueueRestoreCompletedTransactionsFailed(const std::string&) override {}

  void makePaymentForProduct(const StoreProduct& product);
  void restoreTransaction(const TransactionPtr& transaction);
  // Tags `eventType` on the metrics session with the attributes below.
  void recordAnalytics(const PurchaseRecord& record, const std::string& eventType);
  // "p", "pp", "pdn", "pid", "tid", "otid", "pdate", "opdate" in that order; a member the record lacks is left out
  // alone.
  zrtelemetry::Attributes analyticsAttributes(const PurchaseRecord& record) const;

  const std::vector<std::string>& restoreProducts() const { return m_restoreProducts; }
  const std::string& productName() const { return m_productName; }
  const std::string& productPrice() const { return m_productPrice; }

 protected:
  void raiseEvent(const char* name, const std::vector<std::string>& values = {});

  std::vector<std::string> m_restoreProducts;
  std::string m_productIdentifier;
  std::string m_productName = "NO_NAME";
  std::string m_productPrice = "NO_PRICE";

 private:
  void showError(const std::string& message);

  std::shared_ptr<Store> m_store;
  std::shared_ptr<zroverlay::View> m_purchaseController;  // the progress view; nothing shows one
};

}  // namespace zrplugins
