/*
 * Chooses and builds the store. makeStore prefers a factory installed through setStoreFactory.
 * Otherwise it builds the local store from the main bundle's catalog, a ledger folder, the user's
 * locale and the configured payment answer.
 */
#include "ZRStoreFactory.h"

#include <cstdlib>
#include <filesystem>

#include "ZRBundle.h"
#include "ZRGameViewController.h"
#include "ZRLocalStore.h"
#include "ZRLog.h"
#include "ZRPriceFormat.h"
#include "ZRPurchaseSheet.h"

namespace zrplugins {

namespace {

StoreFactory& factory() {
  // A function-local static, built on first use, holds the replacement; while it is empty, the
  // local store is made.
  static StoreFactory current;
  return current;
}

// The environment's answer first (for one run), then the bundle's.
StoreAnswer configuredAnswer() {
  const char* fromEnvironment = std::getenv("ZR_STORE_ANSWER");
  const auto setting = fromEnvironment ? std::optional<std::string>(fromEnvironment)
                                       : zrplatform::mainBundleInfo().string("ZRStoreAnswer");
  if (!setting) return StoreAnswer::Ask;
  // An unrecognised setting is logged and falls back to asking, so a typo never stops the store
  // from working.
  if (auto answer = parseStoreAnswer(*setting)) return *answer;
  LOGE("ZRLocalStore", "unknown store answer \"%s\" (ask, approve, decline, fail or defer): the sheet asks",
       setting->c_str());
  return StoreAnswer::Ask;
}

}  // namespace

void setStoreFactory(StoreFactory replacement) { factory() = std::move(replacement); }

std::shared_ptr<Store> makeStore(zrshell::ZRGameViewController* controller) {
  return factory() ? factory()(controller) : makeLocalStore(controller);
}

std::shared_ptr<Store> makeLocalStore(zrshell::ZRGameViewController* controller) {
  const std::filesystem::path documents = zrplatform::documentsDirectory(zrplatform::mainBundleIdentifier());
  LocalStoreSettings settings;
  settings.catalogPath = zrplatform::mainBundlePath() + "/StoreCatalog.json";
  // parent_path steps out of the Documents directory, so the ledger lives in a "Store" folder
  // beside it.
  settings.ledgerFolder = (documents.parent_path() / "Store").string();
  settings.locale = userLocale();
  settings.answer = configuredAnswer();
  // Without a controller no confirm callback is set, because there is nothing to present a sheet
  // on.
  if (controller) {
    settings.confirm = [controller](const CatalogProduct& product, const std::string& price,
                                    std::function<void(bool)> answer) {
      presentPurchaseSheet(*controller, product.title, price, std::move(answer));
    };
  }
  return LocalStore::create(std::move(settings));
}

}  // namespace zrplugins
