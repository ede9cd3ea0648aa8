/*
 * Connects the store's purchase flow to the running game. Product responses lead to a payment.
 * Outcomes close the purchase controller and raise script events. Restored transactions are
 * collected, logged and finished. makePaymentForProduct keeps the product's identifier, name and
 * price, which analyticsAttributes adds to each analytics event, so events carry the product last
 * paid for. Restored product ids gather in m_restoreProducts until callInAppRestore passes them
 * all to the scripts in one event.
 */
#include "ZRInAppPurchaseSupport.h"

#include <cstdio>

#include "TallyraSession.h"
#include "ZREngine.h"
#include "ZRGameViewController.h"

namespace zrplugins {

// These keys are read back by analyticsAttributes; the two original_ keys appear only when the
// transaction names an original.
PurchaseRecord purchaseRecord(const StoreTransaction& transaction) {
  PurchaseRecord record{{"product_id", transaction.productIdentifier},
                        {"transaction_id", transaction.identifier},
                        {"purchase_date_ms", std::to_string(transaction.dateMs)}};
  if (!transaction.originalIdentifier.empty()) {
    record["original_transaction_id"] = transaction.originalIdentifier;
    record["original_purchase_date_ms"] = std::to_string(transaction.originalDateMs);
  }
  return record;
}

ZRInAppPurchaseSupport::ZRInAppPurchaseSupport(zrshell::ZRGameViewController* controller,
                                               std::shared_ptr<Store> store)
    : ZRPluginSupport(controller), m_store(std::move(store)) {}

ZR_State* ZRInAppPurchaseSupport::gameState() const {
  return gameViewController() ? gameViewController()->gameState() : nullptr;
}

// The c_str pointers stay valid while values lives, which spans the call; without a game state the
// event is dropped.
void ZRInAppPurchaseSupport::raiseEvent(const char* name, const std::vector<std::string>& values) {
  ZR_State* state = gameState();
  if (!state) return;
  std::vector<const char*> texts;
  for (const auto& value : values) texts.push_back(value.c_str());
  ZR_RaiseExternalEvent(state, name, texts.data(), static_cast<int32_t>(texts.size()));
}

void ZRInAppPurchaseSupport::purchaseItemControllerWasDismissed(bool resume) {
  // Removes the controller only while it is still attached, so a second outcome finds nothing to
  // remove.
  if (m_purchaseController && m_purchaseController->parent()) m_purchaseController->removeFromParent();
  if (resume && gameViewController()) gameViewController()->play();
}

void ZRInAppPurchaseSupport::callInAppSuccess(bool resume) {
  // Dismissal comes before the event here and in the two outcomes below.
  purchaseItemControllerWasDismissed(resume);
  raiseEvent("InAppSuccess");
}

void ZRInAppPurchaseSupport::callInAppFailure(bool resume) {
  purchaseItemControllerWasDismissed(resume);
  raiseEvent("InAppFailure");
}

void ZRInAppPurchaseSupport::callInAppCancelled(bool resume) {
  purchaseItemControllerWasDismissed(resume);
  raiseEvent("InAppCancelled");
}

void ZRInAppPurchaseSupport::callInAppRestore() {
  std::vector<std::string> restored;
  // Swapping empties the list before the event goes, so this event carries every id gathered since
  // the last restore and the next starts empty.
  restored.swap(m_restoreProducts);
  purchaseItemControllerWasDismissed(false);
  raiseEvent("InAppRestore", restored);
}

void ZRInAppPurchaseSupport::showError(const std::string& message) {
  if (gameViewController()) gameViewController()->overlay().showAlert("In-App Purchase Error", message, {"Ok"}, {});
}

void ZRInAppPurchaseSupport::productsRequestDidReceiveResponse(const ProductsRequestPtr&,
                                                               const ProductsResponse& response) {
  for (const auto& identifier : response.invalidIdentifiers)
    showError("Product identifier was not recognized: " + identifier);
  // Exactly one product is expected; none or several end as a failure without resuming play.
  if (response.products.size() != 1) return callInAppFailure(false);
  makePaymentForProduct(response.products.front());
}

void ZRInAppPurchaseSupport::requestDidFail(const ProductsRequestPtr&, const std::string& error) {
  showError(error);
  callInAppFailure(false);
}

void ZRInAppPurchaseSupport::makePaymentForProduct(const StoreProduct& product) {
  m_productIdentifier = product.identifier;
  m_productName = product.title.value_or("NO_NAME");
  if (product.price) {
    char price[64];
    // %g gives up to six significant digits: 4.99 stays "4.99", 1000000 becomes "1e+06".
    std::snprintf(price, sizeof price, "%g", *product.price);
    m_productPrice = price;
  } else {
    m_productPrice = "NO_PRICE";
  }
  m_store->addPayment(product);
}

void ZRInAppPurchaseSupport::restoreTransaction(const TransactionPtr& transaction) {
  // Each restored transaction adds its product id, is logged as a restore and is then finished
  // with the store.
  m_restoreProducts.push_back(transaction->productIdentifier);
  recordAnalytics(purchaseRecord(*transaction), ZRDataWareHouseInAppPurchaseRestore);
  m_store->finishTransaction(transaction);
}

zrtelemetry::Attributes ZRInAppPurchaseSupport::analyticsAttributes(const PurchaseRecord& record) const {
  // Price and name come from the last makePaymentForProduct call.
  zrtelemetry::Attributes attributes{{"p", "appleiap"}, {"pp", m_productPrice}, {"pdn", m_productName}};
  static const std::pair<const char*, const char*> kFromRecord[] = {{"pid", "product_id"},
                                                                    {"tid", "transaction_id"},
                                                                    {"otid", "original_transaction_id"},
                                                                    {"pdate", "purchase_date_ms"},
                                                                    {"opdate", "original_purchase_date_ms"}};
  for (const auto& [attribute, member] : kFromRecord) {
    auto it = record.find(member);
    // Absent record keys are skipped: a transaction without an original id gives no otid or
    // opdate.
    if (it != record.end()) attributes.emplace_back(attribute, it->second);
  }
  return attributes;
}

void ZRInAppPurchaseSupport::recordAnalytics(const PurchaseRecord& record, const std::string& eventType) {
  const auto attributes = analyticsAttributes(record);
  zrtelemetry::TallyraSession::sharedTallyraSession().tagEvent(eventType, &attributes);
}

}  // namespace zrplugins
