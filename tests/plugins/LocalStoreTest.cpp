// The local store: its catalog file, prices by locale, the unattended answers, and its signed ledger across runs
// (re-delivery, restores, the receipt check, an edited, unreadable or keyless ledger).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "ZRLocalStore.h"
#include "ZRMainQueue.h"
#include "ZRPriceFormat.h"

namespace {

namespace fs = std::filesystem;
using zrplugins::LocalStore;
using zrplugins::StoreAnswer;
using Lines = std::vector<std::string>;

// One consumable priced in USD and one non-consumable in EUR, whose price is written as a JSON
// integer.
const char* const kCatalog = R"({"products": [
  {"identifier": "com.t.gem", "kind": "consumable", "title": "Gems", "price": 0.99, "currency": "USD"},
  {"identifier": "com.t.hat", "kind": "non-consumable", "title": "Hat", "price": 2, "currency": "EUR"}]})";

TEST(StoreCatalog, ReadsAValidCatalogAndNamesWhatIsWrongWithOthers) {
  std::string error;
  // parse answers a catalog, or null with a message written into error.
  auto catalog = zrplugins::StoreCatalog::parse(kCatalog, &error);
  ASSERT_TRUE(catalog) << error;
  ASSERT_EQ(catalog->products().size(), 2u);
  const auto* hat = catalog->find("com.t.hat");
  ASSERT_TRUE(hat);
  EXPECT_FALSE(hat->consumable);
  EXPECT_TRUE(catalog->find("com.t.gem")->consumable);
  // The integer 2 in the JSON is read as the double 2.0.
  EXPECT_EQ(hat->price, 2.0);
  EXPECT_EQ(hat->currency, "EUR");

  // Every required field except price and currency, so the cases below can vary just those two.
  const std::string good = R"("identifier": "a", "kind": "consumable", "title": "A")";
  const struct {
    std::string text;
    const char* error;
  } cases[] = {
      {"{\"products\": [", "not JSON"},
      {"[]", "no \"products\" list"},
      {R"({"products": [3]})", "product 1: is not an object"},
      {R"({"products": [{"identifier": "", "kind": "consumable", "title": "A", "price": 1, "currency": "USD"}]})",
       "\"identifier\""},
      {R"({"products": [{"identifier": "a", "kind": "gift", "title": "A", "price": 1, "currency": "USD"}]})",
       "\"kind\""},
      {R"({"products": [{"identifier": "a", "kind": "consumable", "price": 1, "currency": "USD"}]})", "\"title\""},
      {"{\"products\": [{" + good + R"(, "price": -1, "currency": "USD"}]})", "\"price\""},
      {"{\"products\": [{" + good + R"(, "price": "1", "currency": "USD"}]})", "\"price\""},
      {"{\"products\": [{" + good + R"(, "price": 1, "currency": "usd"}]})", "\"currency\""},
      {"{\"products\": [{" + good + R"(, "price": 1, "currency": "USD"}, {)" + good +
           R"(, "price": 1, "currency": "USD"}]})",
       "product 2: \"a\" is listed twice"},
  };
  // Each broken catalog is refused, and its message contains the expected fragment. Products are
  // numbered from 1, and a repeated identifier is reported at its second listing.
  for (const auto& c : cases) {
    // Cleared so that a message left from an earlier case cannot satisfy this case's check.
    error.clear();
    EXPECT_FALSE(zrplugins::StoreCatalog::parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
  // A file that cannot be read is refused with a message saying so.
  EXPECT_FALSE(zrplugins::StoreCatalog::load("/nonexistent/StoreCatalog.json", &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

TEST(PriceFormat, FollowsTheLocaleWithTheProductsCurrency) {
  const struct {
    double amount;
    const char* locale;
    const char* currency;
    const char* text;
  } cases[] = {
      {0.99, "en_US", "USD", "$0.99"},
      {0.99, "de_DE", "EUR", "0,99\u00a0€"},
      {1234.5, "en_GB", "GBP", "£1,234.50"},
      {1234.5, "fr_FR", "EUR", "1\u202f234,50\u00a0€"},
      {2, "en_US", "EUR", "€2.00"},
      {120, "ja_JP", "JPY", "￥120"},
  };
  // The layout follows the locale and the symbol follows the currency: en_US with EUR gives
  // "€2.00". The no-break and narrow no-break spaces are part of the expected text.
  for (const auto& c : cases)
    EXPECT_EQ(zrplugins::formatPrice(c.amount, zrplugins::priceLocale(c.locale, c.currency)), c.text) << c.locale;
  // Keywords already in the locale after "@" are replaced by the currency keyword, so the
  // collation is dropped.
  EXPECT_EQ(zrplugins::priceLocale("de_DE@collation=phonebook", "EUR"), "de_DE@currency=EUR");
}

// Hears every store callback as a line.
struct Recorder : zrplugins::StoreObserver {
  Lines lines;
  std::string lastError;
  void productsRequestDidReceiveResponse(const zrplugins::ProductsRequestPtr&,
                                         const zrplugins::ProductsResponse& response) override {
    std::string line = "products";
    for (const auto& p : response.products)
      line += " " + p.identifier + "=" + p.title.value_or("?") + "@" + p.priceLocale.value_or("?");
    for (const auto& id : response.invalidIdentifiers) line += " invalid:" + id;
    lines.push_back(line);
  }
  void requestDidFinish(const zrplugins::ProductsRequestPtr&) override { lines.push_back("finished"); }
  void requestDidFail(const zrplugins::ProductsRequestPtr&, const std::string& error) override {
    // Only the text before the first colon goes into the line, which keeps it short; lastError
    // keeps the full message for the checks that need detail.
    lines.push_back("failed " + error.substr(0, error.find(':')));
    lastError = error;
  }
  void paymentQueueUpdatedTransactions(const std::vector<zrplugins::TransactionPtr>& transactions) override {
    // Each transaction becomes "identifier state", with the state number as the store gives it.
    for (const auto& t : transactions) lines.push_back(t->productIdentifier + " " + std::to_string(t->state));
  }
  void paymentQueueRestoreCompletedTransactionsFinished() override { lines.push_back("restored"); }
  void paymentQueueRestoreCompletedTransactionsFailed(const std::string&) override { lines.push_back("no restore"); }
  // Returns the lines heard so far and empties the list, so each take sees only what arrived since
  // the previous one.
  Lines take() {
    zrplatform::mainQueue().drain();
    zrplatform::mainQueue().drain();
    return std::exchange(lines, {});
  }
};

class LocalStoreTest : public ::testing::Test {
 protected:
  // Every test starts with the valid catalog in the bundle folder. The store writes only under the
  // data folder.
  LocalStoreTest() { bundle.write("StoreCatalog.json", kCatalog); }
  // A new store over the same files, as a relaunch makes one.
  std::shared_ptr<LocalStore> launch(StoreAnswer answer = StoreAnswer::Approve) {
    recorder = std::make_shared<Recorder>();
    auto store = LocalStore::create({bundle.str() + "/StoreCatalog.json", data.str() + "/Store", "en_US", answer,
                                     nullptr});
    store->addTransactionObserver(recorder);
    return store;
  }
  // A product with only its identifier set.
  zrplugins::StoreProduct product(const std::string& id) { return {id, std::nullopt, std::nullopt, std::nullopt}; }
  std::string ledgerText() { return zrtest::readFile(data.path() / "Store/ledger.json"); }

  zrtest::TempDir bundle;
  zrtest::TempDir data;
  std::shared_ptr<Recorder> recorder;
};

TEST_F(LocalStoreTest, AnswersProductRequestsFromItsCatalog) {
  auto store = launch();
  store->startProductsRequest({"com.t.gem", "com.t.none"}, recorder);
  // Answers come only through the main queue, never during the call.
  EXPECT_TRUE(recorder->lines.empty());  // never during the call
  // A known identifier comes back with its title and price locale; an unknown one is listed as
  // invalid, and then the request finishes.
  EXPECT_EQ(recorder->take(), (Lines{"products com.t.gem=Gems@en_US@currency=USD invalid:com.t.none", "finished"}));
  // "products" as an object makes the catalog unusable, so the store cannot take payments, and
  // requests fail with a message naming the file and the reason.
  bundle.write("StoreCatalog.json", "{\"products\": {}}");
  auto broken = launch();
  EXPECT_FALSE(broken->canMakePayments());
  broken->startProductsRequest({"com.t.gem"}, recorder);
  EXPECT_EQ(recorder->take(), (Lines{"failed the product catalog cannot be used"}));
  EXPECT_NE(recorder->lastError.find("StoreCatalog.json: no \"products\" list"), std::string::npos);
  // A game that sells nothing leaves no ledger behind.
  EXPECT_FALSE(fs::exists(data.path() / "Store"));
}

TEST_F(LocalStoreTest, AnswersPaymentsAsItsSettingSays) {
  const struct {
    StoreAnswer answer;
    int state;
    bool recorded;
  } cases[] = {
      {StoreAnswer::Approve, zrplugins::kPurchased, true},
      {StoreAnswer::Decline, zrplugins::kFailed, false},
      {StoreAnswer::Fail, zrplugins::kFailed, false},
      {StoreAnswer::Defer, zrplugins::kDeferred, false},
  };
  for (const auto& c : cases) {
    // Removing the Store folder gives each case an empty ledger.
    fs::remove_all(data.path() / "Store");
    auto store = launch(c.answer);
    store->addPayment(product("com.t.hat"));
    // Every payment is reported first in state 0 and then in its final state. Only an approved one
    // is written to the ledger, and only that one verifies.
    EXPECT_EQ(recorder->take(), (Lines{"com.t.hat 0", "com.t.hat " + std::to_string(c.state)})) << c.state;
    EXPECT_EQ(store->ledger().entries().size(), c.recorded ? 1u : 0u) << c.state;
    ASSERT_EQ(store->transactions().size(), 1u);
    EXPECT_EQ(store->verifyTransaction(*store->transactions()[0]), c.recorded) << c.state;
  }
  // The sheet's answer, for a product the catalog lacks too.
  fs::remove_all(data.path() / "Store");
  // Under Ask, the sheet callback gets the catalog product and its price formatted for de_DE;
  // answering false declines. Its check would fail for com.t.none, so only catalog products reach
  // the sheet, and both payments end in state 2.
  auto store = LocalStore::create({bundle.str() + "/StoreCatalog.json", data.str() + "/Store", "de_DE",
                                   StoreAnswer::Ask, [](const zrplugins::CatalogProduct& p, const std::string& price,
                                                        std::function<void(bool)> answer) {
                                     EXPECT_EQ(p.title + " " + price, "Hat 2,00\u00a0€");
                                     answer(false);
                                   }});
  // Set by hand because launch() is bypassed for this store.
  recorder = std::make_shared<Recorder>();
  store->addTransactionObserver(recorder);
  store->addPayment(product("com.t.hat"));
  store->addPayment(product("com.t.none"));
  EXPECT_EQ(recorder->take(), (Lines{"com.t.hat 0", "com.t.none 0", "com.t.hat 2", "com.t.none 2"}));
}

TEST_F(LocalStoreTest, DeliversUnfinishedPurchasesAgainAndRestoresFinishedOnes) {
  {
    auto store = launch();
    store->addPayment(product("com.t.gem"));
    store->addPayment(product("com.t.hat"));
    recorder->take();
    // Only the hat is finished; the gem is left unfinished.
    for (const auto& t : store->transactions())
      if (t->productIdentifier == "com.t.hat") store->finishTransaction(t);
  }
  // The unconsumed gem comes again; the finished hat only with a restore.
  auto store = launch();
  // After a relaunch, the unfinished gem is delivered again without any call.
  EXPECT_EQ(recorder->take(), (Lines{"com.t.gem 1"}));
  ASSERT_EQ(store->transactions().size(), 1u);
  EXPECT_TRUE(store->verifyTransaction(*store->transactions()[0]));
  store->finishTransaction(store->transactions()[0]);  // consumed: gone for good
  store->restoreCompletedTransactions();
  // The finished hat comes back only through a restore, in state 3, followed by "restored".
  EXPECT_EQ(recorder->take(), (Lines{"com.t.hat 3", "restored"}));
  ASSERT_EQ(store->transactions().size(), 1u);
  const auto restored = store->transactions()[0];
  EXPECT_TRUE(store->verifyTransaction(*restored));
  // A transaction the store never made is refused, whatever it claims.
  zrplugins::StoreTransaction forged = *restored;
  // Changing the original identifier alone is enough for verification to refuse the copy.
  forged.originalIdentifier = "L0000";
  EXPECT_FALSE(store->verifyTransaction(forged));
  store->finishTransaction(restored);
  // Another relaunch delivers nothing, since the gem is gone and the hat is finished.
  launch();
  EXPECT_TRUE(recorder->take().empty());
  EXPECT_EQ(ledgerText().find("com.t.gem"), std::string::npos);
}

TEST_F(LocalStoreTest, AnEditedLedgerGrantsNothingAndIsKept) {
  {
    auto store = launch();
    store->addPayment(product("com.t.hat"));
    store->addPayment(product("com.t.gem"));
    recorder->take();
    // Index 0 is the hat, added first. Finishing it leaves the gem as the unfinished entry the
    // edits target.
    store->finishTransaction(store->transactions()[0]);
  }
  const struct {
    const char* name;
    const char* from;
    const char* to;
  } edits[] = {
      {"product changed", "\"com.t.gem\"", "\"com.t.hex\""},
      {"consumable made lasting", "\"consumable\": true", "\"consumable\": false"},
      {"status changed", "\"unfinished\"", "\"completed\""},
  };
  const std::string original = ledgerText();
  for (const auto& edit : edits) {
    std::string text = original;
    // Each edit is applied to the untouched ledger, so only one entry is changed per round.
    const size_t at = text.find(edit.from);
    ASSERT_NE(at, std::string::npos) << edit.name << "\n" << text;
    text.replace(at, std::string(edit.from).size(), edit.to);
    data.write("Store/ledger.json", text);
    zrtest::LogCapture log;
    auto store = launch();
    store->restoreCompletedTransactions();
    // The hat's entry still holds: only it is restored; the edited gem entry is neither delivered nor restored.
    EXPECT_EQ(recorder->take(), (Lines{"com.t.hat 3", "restored"})) << edit.name;
    // The edited gem entry fails its signature check, logged exactly once per launch.
    EXPECT_EQ(log.count("fails its signature check"), 1u) << edit.name;
    // A later change keeps the refused entry in the file as it was.
    store->finishTransaction(store->transactions()[0]);
    store->addPayment(product("com.t.gem"));
    recorder->take();
    EXPECT_NE(ledgerText().find(edit.to), std::string::npos) << edit.name;
  }
}

TEST_F(LocalStoreTest, RefusesAnUnreadableLedgerOrKeyWithoutLosingIt) {
  // An unreadable ledger is set aside as ledger.json.unreadable with its bytes intact, and the
  // store starts over and can still take payments.
  data.write("Store/ledger.json", "not a ledger");
  {
    zrtest::LogCapture log;
    auto store = launch();
    EXPECT_TRUE(log.contains("is not a ledger"));
    EXPECT_EQ(zrtest::readFile(data.path() / "Store/ledger.json.unreadable"), "not a ledger");
    EXPECT_TRUE(store->canMakePayments());
  }
  // A second unreadable ledger is set aside under a name of its own: the first copy stays.
  data.write("Store/ledger.json", "nor is this");
  // The second unreadable ledger gets a ".2" suffix rather than overwriting the first copy.
  launch();
  EXPECT_EQ(zrtest::readFile(data.path() / "Store/ledger.json.unreadable"), "not a ledger");
  EXPECT_EQ(zrtest::readFile(data.path() / "Store/ledger.json.unreadable.2"), "nor is this");
  // A 5-byte key is refused. The log gives its size and not its contents, payments and restores
  // are refused, and the key file is left as it was.
  data.write("Store/ledger.key", "short");
  zrtest::LogCapture log;
  auto store = launch();
  EXPECT_TRUE(log.contains("ledger.key is not a ledger key (5 bytes)"));
  EXPECT_FALSE(log.contains("short"));
  EXPECT_FALSE(store->canMakePayments());
  store->restoreCompletedTransactions();
  EXPECT_EQ(recorder->take(), (Lines{"no restore"}));
  EXPECT_EQ(zrtest::readFile(data.path() / "Store/ledger.key"), "short");
}

// A signed entry copied within the file is still one purchase: delivered once, and gone once finished.
TEST_F(LocalStoreTest, AnEntryCopiedInTheLedgerIsDeliveredOnce) {
  {
    auto store = launch();
    store->addPayment(product("com.t.gem"));
    recorder->take();
  }
  std::string text = ledgerText();
  // start is the first entry object after "entries", and end falls just past its first '}', which
  // works only because an entry holds no nested object.
  const size_t start = text.find('{', text.find("\"entries\""));
  const size_t end = text.find('}', start) + 1;
  // Inserts two copies after the entry, giving three identical entries: two "repeats transaction"
  // logs and a single delivery.
  text.insert(end, ", " + text.substr(start, end - start) + ", " + text.substr(start, end - start));
  data.write("Store/ledger.json", text);
  zrtest::LogCapture log;
  auto store = launch();
  EXPECT_EQ(recorder->take().size(), 1u) << text;
  EXPECT_EQ(log.count("repeats transaction"), 2u);
  ASSERT_EQ(store->transactions().size(), 1u);
  // Finishing the one delivered transaction clears every copy, so the next launch delivers
  // nothing.
  store->finishTransaction(store->transactions()[0]);
  recorder->take();
  launch();
  EXPECT_TRUE(recorder->take().empty());
}

TEST_F(LocalStoreTest, AKeyOthersCanReadIsMadeTheUsersAlone) {
  {
    auto store = launch();
    store->addPayment(product("com.t.hat"));
    recorder->take();
  }
  const auto key = data.path() / "Store/ledger.key";
  // Sets mode 644. The launch must log it and tighten the key to owner read and write only.
  fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  zrtest::LogCapture log;
  auto store = launch();
  EXPECT_TRUE(log.contains("ledger.key was readable by others (mode 644)"));
  // Masked with perms::all so that only the permission bits are compared.
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(store->canMakePayments());
}

TEST_F(LocalStoreTest, MakesItsKeyForThisUserAloneWithTheFirstPurchase) {
  auto store = launch();
  const auto key = data.path() / "Store/ledger.key";
  // The key is only made with the first purchase; a launch alone does not make it.
  EXPECT_FALSE(fs::exists(key));
  store->addPayment(product("com.t.hat"));
  recorder->take();
  EXPECT_TRUE(fs::exists(key));
  // A ledger whose key is gone vouches for nothing.
  fs::remove(key);
  zrtest::LogCapture log;
  auto relaunched = launch();
  relaunched->restoreCompletedTransactions();
  EXPECT_EQ(recorder->take(), (Lines{"restored"}));
  EXPECT_EQ(log.count("fails its signature check"), 1u);
  // The next purchase makes a new 32-byte key readable and writable by the owner alone.
  relaunched->addPayment(product("com.t.hat"));
  recorder->take();
  EXPECT_EQ(fs::file_size(key), 32u);
  EXPECT_EQ(fs::status(key).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  // The signature depends on the key.
  zrplugins::LedgerEntry entry{"L1", "com.t.hat", false, zrplugins::LedgerEntry::Status::Completed, 5};
  EXPECT_NE(zrplugins::StoreLedger::sign(entry, std::string(32, 'a')),
            zrplugins::StoreLedger::sign(entry, std::string(32, 'b')));
}

}  // namespace
