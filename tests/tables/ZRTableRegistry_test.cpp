/*
 * Checks the static handle registry of ZRTable: each table gets a nonzero handle when built,
 * tableForHandle finds it while it lives, deleteTable destroys a table by handle, and
 * getTableNamed finds one by name. HandleCounter subclasses ZRTable only to read and set the
 * static g_nextHandle, so one test can push the counter to its top and watch it wrap. The factory
 * tests show that ZRTableFactory, alone or inside an engine state, deletes and unregisters the
 * tables it made.
 */
#include <gtest/gtest.h>

#include <set>

#include "TableFixture.h"
#include "ZREngine.h"
#include "ZRTableLuaFactory.h"

namespace {

// Reaches the handle counter, as only a test needs to.
class HandleCounter : public ZRTable {
 public:
  // Reads and sets the counter the next handle comes from; as the wrap test shows, a value v gives
  // the next table v + 1.
  static uint32_t get() { return g_nextHandle; }
  static void set(uint32_t value) { g_nextHandle = value; }
};

}  // namespace

TEST(TableRegistry, HandlesAreUniqueNonzeroAndFound) {
  std::vector<std::unique_ptr<ZRTable>> tables;
  std::set<unsigned int> handles;
  for (int i = 0; i < 50; ++i) {
    tables.push_back(std::make_unique<ZRTable>());
    unsigned int handle = tables.back()->handle();
    EXPECT_NE(handle, 0u);
    // insert reports false on a repeat, so this fails if any two of the 50 live tables share a
    // handle.
    EXPECT_TRUE(handles.insert(handle).second);
    EXPECT_EQ(ZRTable::tableForHandle(handle), tables.back().get());
  }
  unsigned int gone = tables[10]->handle();
  // Destroying a table removes only its own handle; its neighbour is still found.
  tables[10].reset();
  EXPECT_EQ(ZRTable::tableForHandle(gone), nullptr);
  EXPECT_EQ(ZRTable::tableForHandle(tables[11]->handle()), tables[11].get());
}

TEST(TableRegistry, DeleteTableByHandle) {
  auto* table = new ZRTable();
  unsigned int handle = table->handle();
  ZRTable::deleteTable(handle);
  EXPECT_EQ(ZRTable::tableForHandle(handle), nullptr);
  ZRTable::deleteTable(handle);  // no live table: nothing
  // Handle 0 is never given to a table, so there is nothing to delete.
  ZRTable::deleteTable(0);
}

// Made while the program starts, before main runs.
ZRTable g_madeBeforeMain;

TEST(TableRegistry, TablesMadeBeforeMainAreRegistered) {
  // Its constructor ran during static initialization, so registration has to work before any test
  // code runs.
  EXPECT_NE(g_madeBeforeMain.handle(), 0u);
  EXPECT_EQ(ZRTable::tableForHandle(g_madeBeforeMain.handle()), &g_madeBeforeMain);
}

TEST(TableRegistry, TheCounterWrapsPastZeroAndLiveHandles) {
  // Lowest handle from 1 upward with no live table, which is where the counter must land after
  // wrapping.
  auto firstFree = [] {
    unsigned int handle = 1;
    while (ZRTable::tableForHandle(handle)) ++handle;
    return handle;
  };
  uint32_t saved = HandleCounter::get();
  // A counter of 0 gives handle 1, never 0. If 1 already belongs to the global table, low gets
  // another handle and the assert checks the global one instead.
  HandleCounter::set(0);
  ZRTable low;
  ASSERT_EQ(ZRTable::tableForHandle(1), g_madeBeforeMain.handle() == 1 ? &g_madeBeforeMain : &low);
  // At UINT32_MAX - 1 the next handle is UINT32_MAX. The one after wraps, skips 0 and every live
  // handle, and lands on the first free one.
  HandleCounter::set(UINT32_MAX - 1);
  ZRTable last;
  EXPECT_EQ(last.handle(), UINT32_MAX);
  unsigned int expected = firstFree();
  ASSERT_GT(expected, low.handle());  // live handles below it are skipped
  ZRTable wrapped;
  EXPECT_EQ(wrapped.handle(), expected);
  EXPECT_EQ(ZRTable::tableForHandle(expected), &wrapped);
  // Put the counter back so later tests keep getting fresh handles.
  HandleCounter::set(saved);
}

// Names match whole and unit by unit. Among tables with the same name the newest wins, and once it
// is destroyed the older one is found again.
TEST(TableRegistry, GetTableNamedMatchesUnitsAndPrefersTheNewest) {
  ZRTable older;
  older.setTableName(utf16("PurchaseTable"));
  EXPECT_EQ(ZRTable::getTableNamed(u"PurchaseTable"), &older);
  EXPECT_EQ(ZRTable::getTableNamed(u"purchaseTable"), nullptr);
  EXPECT_EQ(ZRTable::getTableNamed(u"Purchase"), nullptr);
  EXPECT_EQ(ZRTable::getTableNamed(nullptr), nullptr);
  {
    ZRTable newer;
    newer.setTableName(utf16("PurchaseTable"));
    for (int i = 0; i < 20; ++i) {
      ZRTable other;  // handles and hash order move on; the answer does not
      EXPECT_EQ(ZRTable::getTableNamed(u"PurchaseTable"), &newer);
    }
  }
  EXPECT_EQ(ZRTable::getTableNamed(u"PurchaseTable"), &older);
}

TEST(TableFactory, OwnsTheTablesItMakes) {
  // handles lists the made tables in creation order. Deleting the factory deletes those still
  // alive and skips one already deleted by handle.
  auto* factory = new ZRTableFactory();
  ZRTable* first = factory->createTable();
  ZRTable* second = factory->createTable();
  ZRTable* third = factory->createTable();
  EXPECT_EQ(factory->handles(), (std::vector<uint32_t>{first->handle(), second->handle(), third->handle()}));
  unsigned int handles[] = {first->handle(), second->handle(), third->handle()};
  EXPECT_EQ(ZRTable::tableForHandle(handles[1]), second);
  ZRTable::deleteTable(handles[1]);  // deleted early: the factory skips it
  delete factory;
  for (unsigned int handle : handles) EXPECT_EQ(ZRTable::tableForHandle(handle), nullptr);
}

TEST(TableFactory, TheEngineStateDeletesItsTablesWithItsFactory) {
  // A state made by ZR_NewState carries its own factory; destroying the state must unregister the
  // tables that factory made.
  ZR_State* state = ZR_NewState();
  ASSERT_NE(state, nullptr);
  ZRTableFactory* factory = state->tableFactory;
  ASSERT_NE(factory, nullptr);
  ZRTable* table = factory->createTable();
  unsigned int handle = table->handle();
  ASSERT_EQ(ZRTable::tableForHandle(handle), table);
  ZR_DestroyState(state);
  EXPECT_EQ(ZRTable::tableForHandle(handle), nullptr);
}
