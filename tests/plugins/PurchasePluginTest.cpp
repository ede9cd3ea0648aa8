// The purchase plug-in over a scripted store: the rows it requests, the product answers it writes, the flows by
// kind with their events and column 4 as the scripts read it on them, restores, requests in flight, the receipt
// check, the early answers, the pauses it ends (only those made for its sheet) and the first generation's steps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "FakeStore.h"
#include "PurchaseFixture.h"
#include "TestSupport.h"
#include "ZRBundle.h"

namespace {

using zrplugins::kDeferred;
using zrplugins::kFailed;
using zrplugins::kPurchased;
using zrplugins::kPurchasing;
using zrplugins::kRestored;
using zrtest::FakeStore;
using zrtest::PurchaseGame;
using Lines = std::vector<std::string>;
using Ids = std::set<std::string>;

// A namespace-scope initializer runs the isolation before any test. The comma expression only
// gives the call a bool to initialize.
const bool kIsolated = (zrtest::isolateUserFolders(), true);

// An end of 0, or one past row 5, reaches the last row. A start at or below 0 with end 0 takes
// every row, and 0..1 still sends a request with no identifiers. A start past row 5 sends nothing.
// The two gem rows give one identifier because Ids is a set.
TEST(PurchasePlugin, RequestsTheRowsOfTheRangeOnceEach) {
  const struct {
    int start, end;
    bool requested;
    Ids ids;
  } cases[] = {
      {1, 0, true, {"com.t.gem", "com.t.hat", "com.t.map"}},  // the empty identifier of row 4 is left out
      {2, 4, true, {"com.t.hat", "com.t.map"}},
      {0, 1, true, {}},
      {3, 100, true, {"com.t.map", "com.t.gem"}},
      {-5, 0, true, {"com.t.gem", "com.t.hat", "com.t.map"}},
      {6, 0, false, {}},
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.start) + ", " + std::to_string(c.end);
    auto store = std::make_shared<FakeStore>();
    PurchaseGame game(store);
    game.call("12, " + name);
    // ASSERT ends the whole test on a miss, because requests[0] is indexed below.
    ASSERT_EQ(store->requests.size(), c.requested ? 1u : 0u) << name;
    if (c.requested) {
      EXPECT_EQ(store->requests[0].request->identifiers(), c.ids) << name;
      // Even an empty answer sets every row's state column to unpurchased. Without a request the
      // column stays empty and reads as "||||".
      store->answer(0, Lines{});
    }
    game.drain();
    // Every request is answered, also one for no products; a start past the end hears that no data is there.
    EXPECT_EQ(game.events(), (Lines{c.requested ? "event InAppPurchaseDataReceived() "
                                                   "unpurchased|unpurchased|unpurchased|unpurchased|unpurchased"
                                                 : "event InAppPurchaseDataNotAvailable() ||||"}))
        << name;
    EXPECT_EQ(game.plugin().requestsInFlight(), 0u) << name;
  }
}

TEST(PurchasePlugin, WritesEachAnsweredProductIntoItsFirstRowOnly) {
  auto store = std::make_shared<FakeStore>();
  PurchaseGame game(store);
  zrtest::LogCapture log;
  game.call("12, 1, 0");
  zrplugins::ProductsResponse response;
  // Each product is identifier, title, price and locale. Row 1's price cell is formatted from 0.99
  // and the USD locale as "$0.99".
  response.products = {{"com.t.gem", "Gems", 0.99, "en_US@currency=USD"},
                       {"com.t.hat", std::nullopt, std::nullopt, std::nullopt},
                       {"com.t.zzz", "Stray", 1.0, "en_US@currency=USD"}};
  response.invalidIdentifiers = {"com.t.map"};
  store->answer(0, response);
  const struct {
    int row, column;
    const char* text;
  } cells[] = {{1, 3, "Gems"}, {1, 4, "$0.99"}, {5, 3, ""}, {5, 4, ""}, {2, 3, ""}, {2, 4, ""}, {3, 3, ""}};
  for (const auto& c : cells) EXPECT_EQ(game.cell(c.row, c.column), c.text) << c.row << "," << c.column;
  for (const char* line : {"WARNING: Requested product id com.t.map not in the app store",
                           "Warning: title for product id com.t.hat is nil",
                           "Warning: price data for product id com.t.hat is nil"})
    EXPECT_EQ(log.count(line), 1u) << line;
  // Each write reached the scripts' table module with the table's own value.
  const auto reports = game.reports();
  EXPECT_GE(reports.size(), 9u);  // 4 title and price cells, then column 4 of 5 rows
  // In a set, every report collapses to the single "purchases" value given to
  // tableHelper.Tables.new, whichever cell changed.
  EXPECT_EQ(std::set<std::string>(reports.begin(), reports.end()), (Ids{"purchases"}));
  // A product that matches no row is not kept: buying it answers a failure and pays nothing.
  game.call("10, 'com.t.zzz'");
  game.drain();
  EXPECT_TRUE(store->payments.empty());
  EXPECT_EQ(game.events(), (Lines{"event InAppPurchaseDataReceived() "
                                  "unpurchased|unpurchased|unpurchased|unpurchased|unpurchased",
                                  "event InAppFailure() unpurchased|unpurchased|unpurchased|unpurchased|"
                                  "unpurchased"}));
}

TEST(PurchasePlugin, FollowsEachFlowThroughColumnFourAndItsEvents) {
  const std::string u = "unpurchased", p = "purchased", w = "pending";
  // The gem's state goes in rows 1 and 5, since both carry the gem identifier. For example,
  // row("purchased", "unpurchased") gives
  // "purchased|unpurchased|unpurchased|unpurchased|purchased".
  auto row = [](const std::string& gem, const std::string& hat) {
    return gem + "|" + hat + "|unpurchased|unpurchased|" + gem;
  };
  // A deferred update raises InAppFailure and puts the row back to unpurchased, but leaves the
  // transaction unfinished. An unconsumed gem likewise stays open until op 11.
  const struct {
    const char* name;
    const char* product;
    std::vector<int> states;  // the store's updates of one transaction, in order
    bool consume;             // op 11 afterwards
    bool refused;             // the receipt check refuses it
    Lines events;
    std::string finalStates;
    bool finished;
  } cases[] = {
      {"non-consumable", "com.t.hat", {kPurchasing, kPurchased}, false, false,
       {"event InAppSuccess() " + row(u, p)}, row(u, p), true},
      {"consumable, then consumed", "com.t.gem", {kPurchasing, kPurchased}, true, false,
       {"event InAppSuccess() " + row(p, u)}, row(u, u), true},
      {"consumable, not consumed", "com.t.gem", {kPurchasing, kPurchased}, false, false,
       {"event InAppSuccess() " + row(p, u)}, row(p, u), false},
      {"failed", "com.t.hat", {kPurchasing, kFailed}, false, false,
       {"event InAppFailure() " + row(u, u)}, row(u, u), true},
      {"deferred: stays open", "com.t.hat", {kPurchasing, kDeferred}, false, false,
       {"event InAppFailure() " + row(u, u)}, row(u, u), false},
      {"refused by the receipt check", "com.t.hat", {kPurchasing, kPurchased}, false, true,
       {"event InAppFailure() " + row(u, u)}, row(u, u), true},
  };
  for (const auto& c : cases) {
    auto store = std::make_shared<FakeStore>();
    PurchaseGame game(store);
    game.call("12, 1, 0");
    // Answering with identifiers gives products titled "T-" plus the identifier. Reading events
    // just after this drops the DataReceived line, so c.events holds only the flow's own lines.
    store->answer(0, {"com.t.gem", "com.t.hat"});
    game.events();
    game.call(std::string("10, '") + c.product + "'");
    EXPECT_EQ(store->payments, Lines{c.product}) << c.name;
    // Marking t1 before the updates makes the receipt check reject the purchased update. The
    // result is InAppFailure, but the transaction is still finished.
    if (c.refused) store->refused.insert("t1");
    std::vector<std::string> seen;
    for (int state : c.states) {
      // States are read right after each store update without draining, so seen shows what the
      // table holds after that callback alone.
      store->update("t1", c.product, state);
      seen.push_back(game.states());
    }
    // For the gem, pending appears in both gem rows:
    // "pending|unpurchased|unpurchased|unpurchased|pending".
    EXPECT_EQ(seen.front(), c.product == std::string("com.t.gem") ? row(w, u) : row(u, w)) << c.name;
    // Consuming returns both gem rows to unpurchased and finishes t1. Leaving the gem unconsumed
    // keeps it purchased and open.
    if (c.consume) game.call(std::string("11, '") + c.product + "'");
    game.drain();
    EXPECT_EQ(game.events(), c.events) << c.name;
    EXPECT_EQ(game.states(), c.finalStates) << c.name;
    // Comparing with exactly {"t1"} also catches a transaction finished twice.
    EXPECT_EQ(store->finished == Lines{"t1"}, c.finished) << c.name;
    EXPECT_EQ(game.shell().view().pauseCount(), 0) << c.name;
  }
}

TEST(PurchasePlugin, RestoresEachProductThenEndsTheRestore) {
  auto store = std::make_shared<FakeStore>();
  PurchaseGame game(store);
  game.call("13");
  EXPECT_EQ(store->restores, 1);
  // A product no row lists is warned about while it stays in the queue, and finished as it is restored.
  zrtest::LogCapture log;
  store->update("r1", "com.t.hat", kRestored);
  store->update("r2", "com.t.map", kRestored);
  store->update("r3", "com.t.old", kRestored);
  store->restoreFinished();
  EXPECT_EQ(store->finished, (Lines{"r1", "r2", "r3"}));
  const std::string after = "unpurchased|purchased|purchased|unpurchased|unpurchased";
  // Each restored transaction raises its own InAppSuccess. The third leaves the states as the
  // second did, because com.t.old has no row. InAppRestore follows once, from restoreFinished.
  EXPECT_EQ(game.events(), (Lines{"event InAppSuccess() unpurchased|purchased|unpurchased|unpurchased|unpurchased",
                                  "event InAppSuccess() " + after, "event InAppSuccess() " + after,
                                  "event InAppRestore() " + after}));
  // boughtProducts keeps com.t.old even though no row shows it.
  EXPECT_EQ(game.plugin().boughtProducts(), (Ids{"com.t.hat", "com.t.map", "com.t.old"}));
}

TEST(PurchasePlugin, AnswersEveryRequestInFlightAndEveryFailure) {
  auto store = std::make_shared<FakeStore>();
  PurchaseGame game(store);
  game.call("12, 1, 2");
  game.call("12, 2, 3");
  game.call("12, 3, 4");
  // Answered out of order: each answer releases its own request.
  store->answer(1, {"com.t.hat"});
  EXPECT_EQ(game.plugin().requestsInFlight(), 2u);
  // A failed request is released like an answered one and raises InAppPurchaseDataNotAvailable.
  store->failRequest(0);
  store->answer(2, {"com.t.map"});
  EXPECT_EQ(game.plugin().requestsInFlight(), 0u);
  EXPECT_EQ(game.cell(2, 3), "T-com.t.hat");
  EXPECT_EQ(game.cell(3, 3), "T-com.t.map");
  auto events = game.events();
  // Cutting each line at "(" keeps only the event names. They follow the answer order 1, 0, 2, not
  // the request order.
  for (auto& line : events) line = line.substr(0, line.find('('));
  EXPECT_EQ(events, (Lines{"event InAppPurchaseDataReceived", "event InAppPurchaseDataNotAvailable",
                           "event InAppPurchaseDataReceived"}));
  // Payments that cannot be made and a missing table still answer the script that asked.
  store->canPay = false;
  game.call("10, 'com.t.hat'");
  // After the rename, the range request is answered with DataNotAvailable. P keeps its states, so
  // columnFour still reads five unpurchased.
  game.shell().run("P:setName('Renamed')");
  game.call("12, 1, 0");
  game.drain();
  EXPECT_TRUE(store->payments.empty());
  EXPECT_EQ(game.events(), (Lines{"event InAppFailure() unpurchased|unpurchased|unpurchased|unpurchased|unpurchased",
                                  "event InAppPurchaseDataNotAvailable() unpurchased|unpurchased|unpurchased|"
                                  "unpurchased|unpurchased"}));
}

TEST(PurchasePlugin, WritesNothingWithoutATableYetAnswers) {
  auto store = std::make_shared<FakeStore>();
  PurchaseGame game(store);
  game.call("12, 1, 0");
  // The request went out while the table was still named PurchaseTable. Its answer arrives after
  // the rename, writes no cell, state or report, yet still raises DataReceived with the empty
  // "||||" states.
  game.shell().run("P:setName('Renamed')");
  store->answer(0, {"com.t.gem"});
  EXPECT_EQ(game.cell(1, 3), "");
  EXPECT_TRUE(game.reports().empty());
  EXPECT_EQ(game.events(), (Lines{"event InAppPurchaseDataReceived() ||||"}));
}

TEST(PurchasePlugin, KeepsPurchasesAcrossLaunchesInTheLocalLedger) {
  const std::string catalog = R"({"products": [
    {"identifier": "com.t.gem", "kind": "consumable", "title": "Gems", "price": 0.99, "currency": "USD"},
    {"identifier": "com.t.hat", "kind": "non-consumable", "title": "Hat", "price": 2, "currency": "USD"}]})";
  // With approve set, the buys below complete with no sheet press. The variable is unset at the
  // end, so the sheet test sees the sheet.
  setenv("ZR_STORE_ANSWER", "approve", 1);
  // Removing the parent of the t.shell documents directory clears the ledger, so the first launch
  // starts with nothing bought.
  std::filesystem::remove_all(std::filesystem::path(zrplatform::documentsDirectory("t.shell")).parent_path());
  const std::string both = "purchased|unpurchased|unpurchased|unpurchased|purchased";
  const std::string none = "unpurchased|unpurchased|unpurchased|unpurchased|unpurchased";
  {
    // A null store keeps the factory the previous game's destructor reset to null, so the plug-in
    // uses the player's own store over the bundle's StoreCatalog.json.
    PurchaseGame game(nullptr, "StoreCatalog.json", catalog);
    game.call("12, 1, 0");
    game.drain();
    game.call("10, 'com.t.gem'");
    game.call("10, 'com.t.hat'");
    game.drain();
    EXPECT_EQ(game.cell(1, 3), "Gems");
    EXPECT_EQ(game.events(), (Lines{"event InAppPurchaseDataReceived() " + none, "event InAppSuccess() " + both,
                                    "event InAppSuccess() purchased|purchased|unpurchased|unpurchased|purchased"}));
  }
  {
    // The unconsumed gem comes again, with no play: nothing paused the game for it, which may not even have
    // started yet. The hat waits for a restore.
    PurchaseGame game(nullptr, "StoreCatalog.json", catalog);
    game.drain();
    EXPECT_EQ(game.events(), (Lines{"event InAppSuccess() " + both}));
    game.call("13");
    game.drain();
    EXPECT_EQ(game.events(), (Lines{"event InAppSuccess() purchased|purchased|unpurchased|unpurchased|purchased",
                                    "event InAppRestore() purchased|purchased|unpurchased|unpurchased|purchased"}));
    game.call("11, 'com.t.gem'");
    EXPECT_EQ(game.states(), "unpurchased|purchased|unpurchased|unpurchased|unpurchased");
    EXPECT_EQ(game.shell().view().pauseCount(), 0);
  }
  {
    // The second launch consumed the gem, and the hat only returns on a restore, so this launch
    // raises no event.
    PurchaseGame game(nullptr, "StoreCatalog.json", catalog);
    game.drain();
    EXPECT_TRUE(game.events().empty());
  }
  unsetenv("ZR_STORE_ANSWER");
}

TEST(PurchasePlugin, AnswersThatPausedNothingLeaveAnotherScreensPauseInPlace) {
  auto store = std::make_shared<FakeStore>();
  PurchaseGame game(store);
  game.call("12, 1, 0");
  store->answer(0, {"com.t.gem", "com.t.hat"});
  game.shell().controller().pauseInitiatedBySystem(false);  // as the text-entry screen pauses it
  game.events();
  game.call("10, 'com.t.hat'");
  store->update("t1", "com.t.hat", kPurchasing);
  store->update("t1", "com.t.hat", kPurchased);
  // t2 arrives for a gem never bought in this game. Its failure still raises InAppFailure.
  store->update("t2", "com.t.gem", kFailed);
  game.call("10, 'com.t.zzz'");  // no product data
  game.call("13");
  store->update("r1", "com.t.hat", kRestored);
  store->restoreFinished();
  game.drain();
  auto events = game.events();
  for (auto& line : events) line = line.substr(0, line.find('('));
  // The answer for the product without data comes last, from the main queue.
  EXPECT_EQ(events, (Lines{"event InAppSuccess", "event InAppFailure", "event InAppSuccess", "event InAppRestore",
                           "event InAppFailure"}));
  // The one pause made before the buy survives, since none of these answers came through a sheet
  // that paused the game.
  EXPECT_EQ(game.shell().view().pauseCount(), 1);
}

TEST(PurchasePlugin, AsksOnTheSheetWhileTheGameIsPaused) {
  const std::string catalog = R"({"products": [
    {"identifier": "com.t.hat", "kind": "non-consumable", "title": "Hat", "price": 2, "currency": "USD"}]})";
  const struct {
    const char* press;
    const char* event;
    const char* hat;
  } cases[] = {{"Buy", "InAppSuccess", "purchased"}, {"Cancel", "InAppFailure", "unpurchased"}};
  for (const auto& c : cases) {
    // The ledger is cleared for each case so the hat is not already bought.
    std::filesystem::remove_all(std::filesystem::path(zrplatform::documentsDirectory("t.shell")).parent_path());
    PurchaseGame game(nullptr, "StoreCatalog.json", catalog);
    game.call("12, 2, 3");
    game.drain();
    game.call("10, 'com.t.hat'");
    game.drain();
    auto& overlay = game.shell().controller().overlay();
    ASSERT_EQ(overlay.screens().size(), 1u) << c.press;
    // While the sheet is up the game stays paused and the hat's row reads pending.
    EXPECT_EQ(game.shell().view().pauseCount(), 1) << c.press;
    EXPECT_EQ(game.states(), "unpurchased|pending|unpurchased|unpurchased|unpurchased") << c.press;
    game.events();
    EXPECT_TRUE(overlay.pressControl(c.press)) << c.press;
    game.drain();
    EXPECT_TRUE(overlay.screens().empty()) << c.press;
    // The "play" line comes before the event because ending the sheet's pause resumes the game.
    EXPECT_EQ(game.events(), (Lines{"play", std::string("event ") + c.event + "() unpurchased|" + c.hat +
                                                "|unpurchased|unpurchased|unpurchased"}))
        << c.press;
    EXPECT_EQ(game.shell().view().pauseCount(), 0) << c.press;
  }
}

TEST(FirstGenerationPurchase, RestoreListsAndAnalyticsAttributes) {
  auto store = std::make_shared<FakeStore>();
  PurchaseGame game(store);
  // The plug-in is driven through its ZRInAppPurchaseSupport base.
  zrplugins::ZRInAppPurchaseSupport& base = game.plugin();
  for (const char* id : {"a", "b"}) {
    auto transaction = std::make_shared<zrplugins::StoreTransaction>();
    transaction->identifier = std::string("t-") + id;
    transaction->productIdentifier = id;
    transaction->state = kRestored;
    store->queue.push_back(transaction);
    base.restoreTransaction(transaction);
  }
  EXPECT_EQ(store->finished, (Lines{"t-a", "t-b"}));
  // The first call raises InAppRestore with the collected ids a and b and empties the list, so the
  // second call passes none. The states read "||||" because no product answer filled the column.
  base.callInAppRestore();
  base.callInAppRestore();
  EXPECT_EQ(game.events(), (Lines{"event InAppRestore(a,b) ||||", "event InAppRestore() ||||"}));

  using Attributes = zrtelemetry::Attributes;
  zrplugins::StoreTransaction restored{"t2", "com.t.hat", kRestored, 2000, "t1", 1000, ""};
  zrplugins::StoreTransaction bought{"t3", "com.t.hat", kPurchased, 3000, "", 0, ""};
  const struct {
    const char* name;
    zrplugins::PurchaseRecord record;
    Attributes expected;
  } cases[] = {
      {"full", zrplugins::purchaseRecord(restored),
       {{"p", "appleiap"}, {"pp", "NO_PRICE"}, {"pdn", "NO_NAME"}, {"pid", "com.t.hat"}, {"tid", "t2"},
        {"otid", "t1"}, {"pdate", "2000"}, {"opdate", "1000"}}},
      {"no original", zrplugins::purchaseRecord(bought),
       {{"p", "appleiap"}, {"pp", "NO_PRICE"}, {"pdn", "NO_NAME"}, {"pid", "com.t.hat"}, {"tid", "t3"},
        {"pdate", "3000"}}},
      {"no transaction id: the later members stay", {{"product_id", "x"}, {"purchase_date_ms", "5"}},
       {{"p", "appleiap"}, {"pp", "NO_PRICE"}, {"pdn", "NO_NAME"}, {"pid", "x"}, {"pdate", "5"}}},
  };
  // p, pp and pdn are fixed in every case. otid and opdate appear only when the transaction has an
  // original.
  for (const auto& c : cases) EXPECT_EQ(base.analyticsAttributes(c.record), c.expected) << c.name;
}

}  // namespace
