#include "ZROS7InAppPurchaseSupport.h"

#include <algorithm>
#include <utility>

#include "ZREngine.h"
#include "ZRExternalFunctionTable.h"
#include "ZRGameViewController.h"
#include "ZRLog.h"
#include "ZRMainQueue.h"
#include "ZRPriceFormat.h"
#include "ZRPurchaseTable.h"
#include "ZRStoreFactory.h"

namespace zrplugins {

namespace {

TransactionPtr firstTransactionFor(const std::vector<TransactionPtr>& queue, const std::string& product) {
  for (const auto& transaction : queue)
    if (transaction->productIdentifier == product) return transaction;
  return nullptr;
}

bool isBought(int state) { return state == kPurchased || state == kRestored; }

// Whether the game waits, paused, for this transaction's answer; true once only, so that one pause has one play.
bool endsConfirmationPause(StoreTransaction& transaction) {
  return std::exchange(transaction.confirmedOverPausedGame, false);
}

// Whether the table refresh finishes a transaction: never while it is under way or waits for an approval; a
// consumable's bought transaction stays open until it is consumed.
bool finishesOnRefresh(int state, bool consumable) {
  if (state == kPurchasing || state == kDeferred) return false;
  return !consumable || !isBought(state);
}

}  // namespace

ZROS7InAppPurchaseSupport::ZROS7InAppPurchaseSupport(zrshell::ZRGameViewController* controller)
    : ZRInAppPurchaseSupport(controller, makeStore(controller)) {}

void ZROS7InAppPurchaseSupport::registerExternalFunctions() {
  auto self = sharedTarget(this);
  if (ZR_State* state = gameState()) {
    using P = ZROS7InAppPurchaseSupport;
    ZRExternalFunctionTable::externalFunctionTableForState(state->luaState)
        .registerTarget(self, gameViewController(),
                        {{10, &P::iapBuyItem},
                         {11, &P::iapConsumeItem},
                         {12, &P::iapRequestPurchaseData},
                         {13, &P::iapRestoreItems}});
  }
  // Observed from now on: purchases left unfinished by an earlier run arrive again.
  store().addTransactionObserver(std::weak_ptr<StoreObserver>(self));
}

void ZROS7InAppPurchaseSupport::iapRequestPurchaseData(zrshell::ZRGameViewController*, int32_t startIndex,
                                                       int32_t endIndex) {
  m_usingNewIAPSystem = true;
  auto table = PurchaseTable::find();
  const int rows = table ? table->rows() : 0;
  const int first = startIndex < 1 ? 0 : startIndex - 1;
  // A script waiting for product data always hears an answer.
  if (!table || first >= rows) {
    if (!table) LOGI("ZROS7InAppPurchaseSupport: there is no PurchaseTable to request product data for");
    else LOGI("ZROS7InAppPurchaseSupport: row %d is past the PurchaseTable's %d rows", startIndex, rows);
    zrplatform::mainQueue().post([self = weak_from_this(), this] {
      if (self.lock()) raiseEvent("InAppPurchaseDataNotAvailable");
    });
    return;
  }
  const int stop = endIndex < 1 ? rows : std::min(endIndex - 1, rows);
  std::set<std::string> identifiers;
  for (int row = first; row < stop; ++row) {
    auto identifier = table->identifier(row);
    if (identifier && !identifier->empty()) identifiers.insert(*identifier);
  }
  auto self = std::static_pointer_cast<ZROS7InAppPurchaseSupport>(shared_from_this());
  m_requests.push_back(store().startProductsRequest(std::move(identifiers), std::weak_ptr<StoreObserver>(self)));
}

void ZROS7InAppPurchaseSupport::productsRequestDidReceiveResponse(const ProductsRequestPtr& request,
                                                                  const ProductsResponse& response) {
  if (!m_usingNewIAPSystem) return ZRInAppPurchaseSupport::productsRequestDidReceiveResponse(request, response);
  for (const auto& identifier : response.invalidIdentifiers)
    LOGI("WARNING: Requested product id %s not in the app store", identifier.c_str());
  if (auto table = PurchaseTable::find()) {
    for (const auto& product : response.products) {
      const char* id = product.identifier.c_str();
      if (!product.title) LOGI("Warning: title for product id %s is nil", id);
      std::optional<std::string> price;
      if (product.price && product.priceLocale) price = formatPrice(*product.price, *product.priceLocale);
      if (!price) LOGI("Warning: price data for product id %s is nil", id);
      const int row = table->rowOf(product.identifier);
      if (row < 0) continue;
      m_products[product.identifier] = product;
      table->write(row, PurchaseTable::kTitle, product.title.value_or(""));
      table->write(row, PurchaseTable::kPrice, price.value_or(""));
    }
  }
  updatePurchaseTable();
  raiseEvent("InAppPurchaseDataReceived");
}

void ZROS7InAppPurchaseSupport::releaseRequest(const ProductsRequestPtr& request) {
  m_requests.erase(std::remove(m_requests.begin(), m_requests.end(), request), m_requests.end());
}

void ZROS7InAppPurchaseSupport::requestDidFinish(const ProductsRequestPtr& request) { releaseRequest(request); }

void ZROS7InAppPurchaseSupport::requestDidFail(const ProductsRequestPtr& request, const std::string& error) {
  if (!m_usingNewIAPSystem) {
    ZRInAppPurchaseSupport::requestDidFail(request, error);
  } else {
    LOGI("ZROS7InAppPurchaseSupport: the product request failed: %s", error.c_str());
    raiseEvent("InAppPurchaseDataNotAvailable");
  }
  releaseRequest(request);
}

void ZROS7InAppPurchaseSupport::iapBuyItem(zrshell::ZRGameViewController*, ZRExternalObject item) {
  m_usingNewIAPSystem = true;
  const std::string identifier = item.value_or("");
  auto product = m_products.find(identifier);
  const bool canPay = store().canMakePayments();
  if (canPay && product != m_products.end()) return store().addPayment(product->second);
  // A script waiting for the purchase's outcome always hears one.
  if (!canPay) LOGI("ZROS7InAppPurchaseSupport: payments cannot be made; %s is not bought", identifier.c_str());
  else LOGI("ZROS7InAppPurchaseSupport: product id %s has no product data; request it first", identifier.c_str());
  zrplatform::mainQueue().post([self = weak_from_this(), this] {
    if (self.lock()) callInAppFailure(false);
  });
}

void ZROS7InAppPurchaseSupport::iapConsumeItem(zrshell::ZRGameViewController*, ZRExternalObject item) {
  m_usingNewIAPSystem = true;
  const std::string identifier = item.value_or("");
  for (const auto& transaction : store().transactions()) {
    if (transaction->productIdentifier == identifier && isBought(transaction->state)) {
      store().finishTransaction(transaction);
      break;
    }
  }
  m_bought.erase(identifier);
  updatePurchaseTable();
}

void ZROS7InAppPurchaseSupport::iapRestoreItems(zrshell::ZRGameViewController*) {
  m_usingNewIAPSystem = true;
  store().restoreCompletedTransactions();
}

void ZROS7InAppPurchaseSupport::paymentQueueUpdatedTransactions(const std::vector<TransactionPtr>& transactions) {
  for (const auto& transaction : transactions) {
    if (transaction->state == kPurchasing) {
      updatePurchaseTable();
    } else if (isBought(transaction->state)) {
      completeTransaction(transaction);
    } else {
      failTransaction(transaction);
    }
  }
  warnAboutUnlistedTransactions();
}

void ZROS7InAppPurchaseSupport::completeTransaction(const TransactionPtr& transaction) {
  if (!store().verifyTransaction(*transaction)) {
    LOGE("ZROS7InAppPurchaseSupport", "transaction %s of product id %s fails the receipt check: nothing is granted",
         transaction->identifier.c_str(), transaction->productIdentifier.c_str());
    store().finishTransaction(transaction);
    updatePurchaseTable();
    callInAppFailure(endsConfirmationPause(*transaction));
    return;
  }
  m_bought.insert(transaction->productIdentifier);
  if (transaction->state == kRestored) store().finishTransaction(transaction);
  // Written before the event, so the script reads "purchased" on it.
  updatePurchaseTable();
  callInAppSuccess(endsConfirmationPause(*transaction));
  updatePurchaseTable();
}

void ZROS7InAppPurchaseSupport::failTransaction(const TransactionPtr& transaction) {
  // A deferred payment waits for an approval and may still go through: it stays in the queue.
  if (transaction->state != kDeferred) store().finishTransaction(transaction);
  updatePurchaseTable();
  callInAppFailure(endsConfirmationPause(*transaction));
  updatePurchaseTable();
}

void ZROS7InAppPurchaseSupport::paymentQueueRestoreCompletedTransactionsFinished() {
  updatePurchaseTable();
  callInAppRestore();
}

void ZROS7InAppPurchaseSupport::paymentQueueRestoreCompletedTransactionsFailed(const std::string& error) {
  LOGI("ZROS7InAppPurchaseSupport: the restore failed: %s", error.c_str());
}

void ZROS7InAppPurchaseSupport::updatePurchaseTable() {
  auto table = PurchaseTable::find();
  if (!table) return;
  for (int row = 0; row < table->rows(); ++row) {
    auto identifier = table->identifier(row);
    if (!identifier) continue;
    const bool consumable = table->consumable(row);
    const bool bought = m_bought.count(*identifier) != 0;
    const char* word = "unpurchased";
    if (auto transaction = firstTransactionFor(store().transactions(), *identifier)) {
      if (transaction->state == kPurchasing) word = "pending";
      else if (isBought(transaction->state) && bought) word = "purchased";
      if (finishesOnRefresh(transaction->state, consumable)) store().finishTransaction(transaction);
    } else if (!consumable && bought) {
      word = "purchased";
    }
    table->write(row, PurchaseTable::kState, word);
  }
}

void ZROS7InAppPurchaseSupport::warnAboutUnlistedTransactions() {
  auto table = PurchaseTable::find();
  if (!table) return;
  for (const auto& transaction : store().transactions()) {
    if (table->rowOf(transaction->productIdentifier) < 0)
      LOGI("WARNING: transaction product id %s with no PurchaseTable data; transaction will not be closed",
           transaction->productIdentifier.c_str());
  }
}

}  // namespace zrplugins
