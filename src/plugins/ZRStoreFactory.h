// Which store the purchase plug-in sells through: the player's local store by default, with its confirmation sheet
// over the controller's overlay; tests put a scripted one in.
#pragma once

#include <functional>
#include <memory>

#include "ZRStore.h"

namespace zrshell {
class ZRGameViewController;
}

namespace zrplugins {

using StoreFactory = std::function<std::shared_ptr<Store>(zrshell::ZRGameViewController*)>;

// Replaces the factory; an empty one puts the player's own back.
void setStoreFactory(StoreFactory factory);
std::shared_ptr<Store> makeStore(zrshell::ZRGameViewController* controller);

// The player's own: the local store of the main bundle (its "StoreCatalog.json"), its ledger in the "Store" folder
// beside the bundle's Documents folder, payments answered as ZR_STORE_ANSWER or the Info.plist's ZRStoreAnswer
// says ("ask" when neither does: the sheet asks).
std::shared_ptr<Store> makeLocalStore(zrshell::ZRGameViewController* controller);

}  // namespace zrplugins
