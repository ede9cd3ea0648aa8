/*
 * Checks how a table tells registered callbacks about cell changes. The fixture puts an Integer
 * column before the default Text column and a Real column after it. It then registers five
 * Recorder callbacks at column and row positions, where -1 stands for any. Each Recorder appends a
 * Call to one shared log and counts its own deletion. Tests write cells through setCellValue(row,
 * column, value), compare the log, then look up, unregister and destroy entries to show that the
 * table deletes the callbacks it holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TableFixture.h"

using tablestest::TableTest;
using tablestest::units;

namespace {

// One notification as a Recorder saw it; old and new values are kept as strings so text, int and
// real changes can be compared the same way.
struct Call {
  std::string observer;
  std::string kind;
  IZRTable* table;
  int column;
  int row;
  std::string oldValue;
  std::string newValue;
};

// Records every change it is told of into a shared log; counts its own destruction.
class Recorder : public TableCallback {
 public:
  // The log is held by reference and must outlive the recorder; destroyed, when given, is bumped
  // on deletion so tests can see when the table deletes its callbacks.
  Recorder(std::string name, std::vector<Call>& log, int* destroyed = nullptr)
      : m_name(std::move(name)), m_log(log), m_destroyed(destroyed) {}
  ~Recorder() override {
    if (m_destroyed) ++*m_destroyed;
  }
  void textChanged(const TableChangeTextContainer& c) override {
    record("text", c, c.oldValue.utf8(), c.newValue.utf8());
    // Only text changes run the hook, and only after the entry is logged, so anything the hook
    // does comes after this observer's own entry.
    if (onCall) onCall();
  }
  void intChanged(const TableChangeIntContainer& c) override {
    record("int", c, std::to_string(c.oldValue), std::to_string(c.newValue));
  }
  void realChanged(const TableChangeRealContainer& c) override {
    record("real", c, std::to_string(c.oldValue), std::to_string(c.newValue));
  }
  std::function<void()> onCall;

 private:
  template <class C>
  void record(const char* kind, const C& c, std::string oldValue, std::string newValue) {
    m_log.push_back({m_name, kind, c.table, c.column, c.row, std::move(oldValue), std::move(newValue)});
  }
  std::string m_name;
  std::vector<Call>& m_log;
  int* m_destroyed;
};

// Observer names in log order, for checking which callbacks ran and in what sequence.
std::vector<std::string> names(const std::vector<Call>& log) {
  std::vector<std::string> result;
  for (const auto& call : log) result.push_back(call.observer);
  return result;
}

class ObserverTest : public TableTest {
 protected:
  void SetUp() override {
    table->addColumnAtIndex(0, ColumnType::Integer);  // column 0 Integer, column 1 Text
    table->addColumnAtIndex(2, ColumnType::Real);
    // Registered out of the calling order on purpose.
    observe("any", -1, -1);
    observe("column", 0, -1);
    // The decoys share only the column or only the row with cell (0,0), so a write there must
    // reach neither of them.
    observe("decoy column", 1, 0);
    observe("cell", 0, 0);
    observe("decoy row", 0, 1);
  }
  // The recorder is handed to the table on the heap and never deleted here: the table deletes it
  // on unregister or on its own destruction, which destroyed counts.
  Recorder* observe(const std::string& name, int column, int row, void* context = nullptr) {
    auto* recorder = new Recorder(name, log, &destroyed);
    table->registerObserver(recorder, context, column, row);
    return recorder;
  }
  std::vector<Call> log;
  int destroyed = 0;
};

}  // namespace

TEST_F(ObserverTest, TextChangesReachCellThenColumnThenAny) {
  // Column 0 is Integer, yet a text write succeeds and the observers get a text change, with the
  // old integer 0 given as text.
  ASSERT_TRUE(table->setCellValue(0, 0, utf16(u"12abc")));
  EXPECT_EQ(names(log), (std::vector<std::string>{"cell", "column", "any"}));
  for (const auto& call : log) {
    EXPECT_EQ(call.kind, "text");
    EXPECT_EQ(call.table, table.get());
    EXPECT_EQ(call.column, 0);
    EXPECT_EQ(call.row, 0);
    EXPECT_EQ(call.oldValue, "0");
    EXPECT_EQ(call.newValue, "12abc");  // the caller's text, not the parsed value
  }
}

TEST_F(ObserverTest, TypedChangesCarryOldAndNewValues) {
  // Each write to column 0 logs cell, column and any, as entries 0-2 and 3-5. Column 2 has only
  // the wildcard observer, so the Real write adds just entry 6, making 7.
  table->setCellValue(0, 0, 12);
  table->setCellValue(0, 0, 7);
  table->setCellValue(0, 2, 1.5);
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[3].kind, "int");
  EXPECT_EQ(log[3].oldValue, "12");
  EXPECT_EQ(log[3].newValue, "7");
  EXPECT_EQ(log[6].observer, "any");
  EXPECT_EQ(log[6].kind, "real");
  EXPECT_EQ(log[6].oldValue, std::to_string(0.0));
  EXPECT_EQ(log[6].newValue, std::to_string(1.5));
}

TEST_F(ObserverTest, FailedWritesTellNobody) {
  // An int into the Text column, row 5 of a one-row table and column 9 of three columns are all
  // refused, and a refused write notifies no one.
  table->setCellValue(0, 1, 5);
  table->setCellValue(5, 0, utf16(u"x"));
  table->setCellValue(0, 9, utf16(u"x"));
  EXPECT_TRUE(log.empty());
}

TEST_F(ObserverTest, FindObserversMatchesExactly) {
  // Lookup is exact: both (0,0) entries are found but not the wildcard ones, and (0,-1) finds only
  // the column entry, not everything in column 0.
  observe("cell again", 0, 0);
  auto entries = table->findObservers(0, 0);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].row, 0);
  EXPECT_EQ(table->findObservers(0, -1).size(), 1u);
  EXPECT_EQ(table->findObservers(2, 0).size(), 0u);
}

TEST_F(ObserverTest, UnregisterDeletesTheMatchingCallbacks) {
  // Context, column and row must all match: (0,-1) holds only a null-context entry, so nothing is
  // deleted until the (0,0) call removes the recorder.
  int context = 0;
  observe("mine", 0, 0, &context);
  table->unRegisterObserver(&context, 0, -1);  // no entry with this context there
  EXPECT_EQ(destroyed, 0);
  table->unRegisterObserver(&context, 0, 0);
  EXPECT_EQ(destroyed, 1);
  table->setCellValue(0, 0, 3);
  EXPECT_EQ(names(log), (std::vector<std::string>{"cell", "column", "any"}));
  // Here -1,-1 is matched exactly, not as a wildcard: only the "any" recorder, which also has a
  // null context, is deleted, taking the count to 2.
  table->unRegisterObserver(nullptr, -1, -1);
  EXPECT_EQ(destroyed, 2);
}

TEST_F(ObserverTest, NullCallbacksAreSkipped) {
  // The null callback sits beside the cell recorder and is passed over when notifying, so the
  // write still logs three calls.
  table->registerObserver(nullptr, nullptr, 0, 0);
  table->setCellValue(0, 0, 3);
  EXPECT_EQ(log.size(), 3u);
  table->unRegisterObserver(nullptr, 0, 0);  // removes the recorder, leaves the null entry
  // findObservers still lists the null entry, which is why one remains.
  EXPECT_EQ(table->findObservers(0, 0).size(), 1u);
}

// An observer that unregisters a later one while being told of a change: the later one is not called.
TEST_F(ObserverTest, AnObserverUnregisteredDuringACallIsNotCalled) {
  int context = 0;
  Recorder* first = observe("first", 1, 0);
  observe("second", 1, 0, &context);
  // While "first" is told of the change, it unregisters "second" at the same cell; the table must
  // not then call the deleted entry.
  first->onCall = [this, &context] { table->unRegisterObserver(&context, 1, 0); };
  table->setCellValue(0, 1, utf16(u"x"));
  EXPECT_EQ(names(log), (std::vector<std::string>{"decoy column", "first", "any"}));
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ObserverTest, DeletingTheTableDeletesItsCallbacks) {
  // All five recorders from SetUp are deleted with the table.
  table.reset();
  EXPECT_EQ(destroyed, 5);
}
