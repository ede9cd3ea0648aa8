// The `tableHelper` module from the scripts: positions, values, sums, searches, shape changes, files, the reports
// to changedFromC, and bad arguments.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "TableFilesSupport.h"
#include "TestSupport.h"
#include "ZRTableLuaFactory.h"

namespace tablestest {
namespace {

namespace fs = std::filesystem;
using zrtest::Engine;
using zrtest::LogCapture;

// A recording table-attribute module: `reports` lists the values changedFromC was called with.
const char* const kAttributeModule = R"(
local M = {}
reports = {}
function M.changedFromC(value)
  reports[#reports + 1] = value
  if value == "raise" then error("changedFromC failed") end
end
return M
)";

// Each test gets a fresh Engine in which T is tableHelper.Tables. The recording attribute module
// is written into the engine's resources, where the module name
// 'zr.prototypical.attributes.TableAttribute' finds it.
class TableHelperTest : public ::testing::Test {
 protected:
  TableHelperTest() : engine(std::make_unique<Engine>("function initEngine() end\nT = tableHelper.Tables\n")) {
    engine->resources().write("zr/prototypical/attributes/TableAttribute.lua", kAttributeModule);
  }
  void run(const std::string& chunk) { engine->run(chunk); }
  // The parentheses cut a Lua call to its first result. Tests that need the second result use
  // select, or table.concat over a table constructor.
  std::string eval(const std::string& expression) { return engine->eval("(" + expression + ")"); }
  double number(const std::string& expression) { return engine->number(expression); }
  // The "or {}" makes the count 0 when the script has no reports table.
  int reports() { return static_cast<int>(number("#(reports or {})")); }
  // Each expression's value, as text.
  void expectValues(const std::vector<std::pair<const char*, const char*>>& cases) {
    for (const auto& [expression, expected] : cases) EXPECT_EQ(eval(expression), expected) << expression;
  }

  std::unique_ptr<Engine> engine;
};

TEST_F(TableHelperTest, RegistersTheModuleTablesAndTheHandleMetatable) {
  EXPECT_EQ(eval("tableHelper == package.loaded.tableHelper"), "true");
  EXPECT_EQ(eval("debug.getregistry()['tableHelper.TableDataMT'].__index == T"), "true");
  EXPECT_EQ(eval("type(debug.getregistry()['tableHelper.TableDataMT'].__gc)"), "function");
  // Counts only the function values in T; the test expects 34 of them.
  EXPECT_EQ(eval("(function() local n = 0 for _, f in pairs(T) do n = n + (type(f) == 'function' and 1 or 0) end "
                 "return n end)()"),
            "34");
  EXPECT_EQ(eval("type(aiFunctions.pathFind)"), "function");
  EXPECT_EQ(eval("aiFunctions == package.loaded.aiFunctions"), "true");
}

// A 3 x 3 table: columns "name" (Text), "n" (Integer), "x" (Real); rows titled a, b, c.
const char* const kSetUp = R"(
  t = T.new(nil)
  t:setName("sample")
  t:setColumnType(1, 1)
  t:setColumnName(1, "name")
  t:addColumn(-1, "int", "n")
  t:addColumn(-1, "real", "x")
  t:addRow(-1) t:addRow(-1)
  for i, title in ipairs({"a", "b", "c"}) do t:setRowName(i, title) end
  for i, v in ipairs({{"one", 10, 0.5}, {"two", 20, 1.5}, {"three", 30, 2.5}}) do
    t:setValue(i, 1, v[1]) t:setValue(i, 2, v[2]) t:setValue(i, 3, v[3])
  end
)";

// A 3x3 table like kSetUp builds it is used by every case that follows.
TEST_F(TableHelperTest, ReadsAndSearchesAsTheScriptsAsk) {
  run(kSetUp);
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"t:getNumRows()", "3"},
      {"t:getNumCols()", "3"},
      {"t:getValue(2, 'name')", "two"},
      {"t:getValue('B', 1)", "two"},
      {"t:getValue(0, 1)", ""},
      {"t:getValue(9, 1)", ""},
      {"t:getValue('c', 'N')", "30"},
      {"math.type and 0 or type(t:getValue(1, 'n'))", "number"},
      {"t:getValue(1, 3)", "0.5"},
      {"t:getValue(1)", "nil"},
      {"t:getRowNumber('c')", "3"},
      {"t:getRowNumber(2)", "2"},
      {"t:getRowNumber('nothing')", "0"},
      {"t:getColNumber('x')", "3"},
      {"t:getColumnSum('n', 1, 3)", "60"},
      {"t:getColumnSum('n', 3, 1)", "0"},
      {"t:getColumnSum('name', 1, 3)", ""},
      {"t:getColumnSum('n', 1, 'zz')", ""},
      {"t:getColumnSum('x', 'a', 'c')", "4.5"},
      {"t:getMergedValues('ROW', 1, 3, 1, ',')", "0.500000,10,one"},
      {"t:getMergedValues('col', 'name', 1, 3, '+')", "one+two+three"},
      {"t:getMergedValues('diagonal', 1, 1, 3, ',')", "Invalid Expression: 'Row' or 'Col' value not entered."},
      {"t:getMergedValues('row', 7, 1, 3, ',')", "Invalid target row/col or range."},
      {"select(1, t:getColumnHeader(2))", "n"},
      {"select(2, t:getColumnHeader('x'))", "3"},
      {"select(2, t:getColumnHeader('none'))", "0"},
      {"t:getRowName(3)", "c"},
      {"t:getRowName(4)", ""},
      {"t:searchTable('two', 'col', 1, 1, 3, 'exact')", "2"},
      {"t:searchTable('t', 'col', 1, 3, 1, 'beginsWith')", "3"},
      {"t:searchTable('', 'col', 1, 1, 3, 'beginsWith')", "0"},
      {"t:searchTable('', 'col', 1, 1, 3, 'notbeginsWith')", "1"},
      {"t:searchTable('e', 'col', 1, 1, 3, 'ENDSWITH')", "1"},
      {"t:searchTable('hre', 'col', 1, 1, 3, 'contains')", "3"},
      {"t:searchTable('', 'col', 1, 2, 3, 'contains')", "2"},
      {"t:searchTable('one', 'col', 1, 1, 3, 'notexact')", "2"},
      {"t:searchTable('e', 'col', 1, 1, 3, 'notendsWith')", "2"},
      {"t:searchTable('', 'col', 1, 1, 3, 'notendsWith')", "1"},
      {"t:searchTable('w', 'col', 1, 1, 3, 'notcontains')", "1"},
      {"t:searchTable('', 'col', 1, 1, 3, 'notcontains')", "0"},
      {"t:searchTable('0.5', 'col', 3, 1, 3, 'exact')", "0"},
      {"t:searchTable('0.500000', 'col', 3, 1, 3, 'exact')", "1"},
      {"t:searchTable('20', 'row', 2, 1, 3, 'exact')", "2"},
      {"t:searchTable('one', 'col', 1, 1, 3, 'like')", "0"},
      {"t:searchTable('one', 'up', 1, 1, 3, 'exact')", "0"},
      {"t:searchTable('one', 'col', 1, 1, 9, 'exact')", "0"},
      {"t:getRowString(2)", "b|two|20|1.500000|"},
      {"t:getRowString(4)", ""},
      {"t:getType()", "0"},
      {"t:getFlags()", "9"},
  };
  for (const auto& c : cases) EXPECT_EQ(eval(c.expression), c.expected) << c.expression;
}


TEST_F(TableHelperTest, ColumnSumsWrapAndRoundAsTheirTypes) {
  run(R"(
    s = T.new(nil)
    s:addColumn(-1, "real", "r") s:addColumn(-1, "int", "i")
    for i = 2, 10 do s:addRow(-1) end
    for i = 1, 10 do s:setValue(i, 2, 0.1) end
    s:setValue(1, 3, 2147483647) s:setValue(2, 3, 1)
  )");
  float sum = 0.0f;
  // Mirrors the sum the table is expected to keep: each step adds in double and rounds to float.
  // After ten steps that is not exactly 1.0.
  for (int i = 0; i < 10; ++i) sum = static_cast<float>(sum + 0.1);
  // %.17g prints enough digits for the double to be recovered exactly.
  double got = number("string.format('%.17g', s:getColumnSum('r', 1, 10))");
  EXPECT_EQ(got, static_cast<double>(sum));
  EXPECT_NE(got, 1.0);
  // Integer sums wrap at 32 bits: 2147483647 + 1 gives -2147483648.
  EXPECT_EQ(eval("s:getColumnSum('i', 1, 2)"), "-2147483648");
}

TEST_F(TableHelperTest, SetsValuesByType) {
  run(kSetUp);
  run(R"(
    t:addColumn(-1, "bool", "on")
    t:setValue(1, 'n', 2.5)
    t:setValue(1, 'on', true) t:setValue(2, 'on', false)
    t:setValue(3, 'n', nil) t:setValue(3, 'x', {})
    t:setValue(4, 1, "past the end")
  )");
  // 2.5 set in an Integer column reads back as 2. Setting nil or a Lua table leaves the old value
  // in place, and writing to row 4 of 3 adds no row.
  expectValues({{"t:getValue(1, 'n')", "2"},
                {"t:getValue(1, 'on')", "true"},
                {"t:getValue(2, 'on')", "false"},
                {"t:getValue(3, 'n')", "30"},
                {"t:getValue(3, 'x')", "2.5"},
                {"t:getNumRows()", "3"}});
}

TEST_F(TableHelperTest, AddsAndRemovesRowsAndColumnsByRuleB) {
  const struct {
    const char* chunk;
    const char* rows;     // getNumRows after
    const char* columns;  // getNumCols after
    const char* check;    // an expression
    const char* expected;
  } cases[] = {
      {"t:addRow(-1)", "4", "3", "t:getRowName(4)", ""},
      {"t:addRow(1)", "4", "3", "t:getRowName(2)", "a"},
      {"t:addRow('b')", "4", "3", "t:getRowName(3)", "b"},
      {"t:addRow('zz')", "3", "3", "t:getRowName(3)", "c"},
      {"t:addRow(9)", "3", "3", "t:getRowName(3)", "c"},
      {"t:removeRow(-1)", "2", "3", "t:getRowName(2)", "b"},
      {"t:removeRow(1)", "2", "3", "t:getRowName(1)", "b"},
      {"t:removeRow(4)", "2", "3", "t:getRowName(3)", ""},
      {"t:removeRow(5)", "3", "3", "t:getRowName(3)", "c"},
      {"t:removeColumn(-1)", "3", "3", "select(1, t:getColumnHeader(3))", "x"},
      {"t:removeColumn(4)", "3", "3", "select(1, t:getColumnHeader(3))", "x"},
      {"t:removeColumn('n')", "3", "2", "select(1, t:getColumnHeader(2))", "x"},
      {"t:addColumn(-1, 'weird', 'T')", "3", "4", "table.concat({t:getColumnHeader(4)}, ' ')", "T 2"},
      {"t:addColumn(1, 'string', nil)", "3", "4", "table.concat({t:getColumnHeader(1)}, ' ')", " 1"},
      {"t:addColumn(1, 'string')", "3", "3", "table.concat({t:getColumnHeader(1)}, ' ')", "name 1"},
      {"t:addColumn('x', 'angle', 'A')", "3", "4", "table.concat({t:getColumnHeader(3)}, ' ')", "A 5"},
      {"t:addColumn(5, 'int', 'no')", "3", "3", "select(1, t:getColumnHeader(3))", "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chunk);
    run(kSetUp);
    run(c.chunk);
    EXPECT_EQ(eval("t:getNumRows()"), c.rows);
    EXPECT_EQ(eval("t:getNumCols()"), c.columns);
    EXPECT_EQ(eval(c.check), c.expected);
  }
}

TEST_F(TableHelperTest, CopyTableKeepsTheDestinationsNameFlagsAndType) {
  run(kSetUp);
  run(R"(
    d = T.new(nil)
    d:setName("dest") d:setFlags(3) d:setType(2)
    T.copyTable(d, t)
    T.copyTable(t, t)
  )");
  // The rows, cells and row titles are copied from t, while d keeps its own flags 3 and type 2.
  // Copying t onto itself leaves its cells intact.
  expectValues({{"d:getMergedValues('col', 'name', 1, 3, ',')", "one,two,three"},
                {"d:getFlags()", "3"},
                {"d:getType()", "2"},
                {"t:getMergedValues('col', 'name', 1, 3, ',')", "one,two,three"},
                {"d:getRowName(2)", "b"}});
}

TEST_F(TableHelperTest, ReportsEveryChangeOfANotifyingTable) {
  run(kSetUp);
  // A table created with nil as the value passed to new sends no reports.
  EXPECT_EQ(reports(), 0) << "a table made with nil reports nothing";
  const struct {
    const char* chunk;
    int reports;
  } cases[] = {
      {"o:setValue(1, 1, 'x')", 1},
      {"o:setValue(3, 1, 'x')", 0},
      {"o:setColumnType(1, 2)", 2 + 3},
      {"o:addRow(-1)", 1},
      {"o:removeRow(-1)", 1},
      {"o:removeColumn(-1)", 1},
      {"o:addColumn(-1, 'int', 'title')", 1},
      {"o:setRowName(1, 'r')", 1},
      {"o:setColumnName(1, 'c')", 1},
      {"o:setRowString(1, 'r|a|')", 3},
      {"o:setName('n') o:setFlags(1) o:getValue(1, 1)", 0},
      {"T.copyTable(o, t)", 3 * 2 + 3 + 9},  // each column and title, then the rows, then the cells
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chunk);
    // The first new consumes whatever marker held before. The second is given a fresh Lua table,
    // so the report value can be checked by identity. The reports are reset after the setup
    // addRow, so only the chunk's own reports are counted.
    run("o = T.new(marker) marker = {} o = T.new(marker) o:addRow(-1) reports = {}");
    run(c.chunk);
    EXPECT_EQ(reports(), c.reports);
    if (c.reports > 0) EXPECT_EQ(eval("reports[1] == marker"), "true");
  }
}

TEST_F(TableHelperTest, ReportFailuresAreDroppedAndLeaveTheStackAsItWas) {
  lua_State* L = engine->L();
  // The recording module raises an error whenever the reported value is "raise".
  run("bad = T.new('raise')");
  LogCapture log;
  int top = lua_gettop(L);
  run("bad:setValue(1, 1, 'x')");
  // The error from changedFromC is dropped: the value is still set, the stack depth is unchanged,
  // and nothing is logged.
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(eval("bad:getValue(1, 1)"), "x");
  EXPECT_EQ(reports(), 1);
  EXPECT_TRUE(log.lines().empty()) << log.text();

  // Without the module (or with one that cannot be indexed) nothing is reported and nothing fails.
  run("package.loaded['zr.prototypical.attributes.TableAttribute'] = 5 bad:setValue(1, 1, 'y')");
  run("package.loaded['zr.prototypical.attributes.TableAttribute'] = nil package.path = '' "
      "bad:setValue(1, 1, 'z')");
  EXPECT_EQ(eval("bad:getValue(1, 1)"), "z");
  EXPECT_EQ(lua_gettop(L), top);
}

TEST_F(TableHelperTest, ReportsReachTheMainThreadFromACoroutine) {
  // The table is made inside a coroutine. The coroutine is abandoned at its yield and collected,
  // and the later set on the main thread must still report, with the value that was given to new.
  run(R"(
    co = coroutine.create(function()
      made = T.new("from a coroutine")
      made:setValue(1, 1, "x")
      coroutine.yield()
      made:setValue(1, 1, "y")
    end)
    coroutine.resume(co)
    co = nil
    collectgarbage() collectgarbage()
    made:setValue(1, 1, "z")
  )");
  // The two reports are "x" inside the coroutine and "z" afterwards. "y" never runs.
  EXPECT_EQ(reports(), 2);
  EXPECT_EQ(eval("reports[2]"), "from a coroutine");
}

TEST_F(TableHelperTest, LoadingAFileReportsTheResetAndEachColumn) {
  zrtest::TempDir dir;
  ZRTable source;
  source.setNumberOfColumns(3);
  std::string path = dir.write("three.table", encipher(mirror(source.getFileStream())));
  run("o = T.new('o') reports = {} o:loadFromFile('" + path + "')");
  // Loading reports once for the reset and once for each of the three columns read.
  EXPECT_EQ(reports(), 1 + 3);
  EXPECT_EQ(eval("o:getNumCols()"), "3");
}

TEST_F(TableHelperTest, SavesToAndLoadsFromTheTablesFolder) {
  run(kSetUp);
  // The file lands at the tables folder plus the name plus ".xml", so the name may contain a
  // space.
  run("dir = database.getTablesDirectoryPath() t:saveTableToDatabase(dir, t, 'slot 1')");
  EXPECT_TRUE(fs::exists(engine->saveDir() + "slot 1.xml"));
  run("u = T.new(nil) u:loadTableFromDatabase(dir, u, 'slot 1')");
  EXPECT_EQ(eval("u:getMergedValues('row', 2, 1, 3, ',')"), "two,20,1.500000");
  EXPECT_EQ(eval("u:getRowName(3)"), "c");

  LogCapture log;
  // Both names climb out of the folder. Each is refused and logged once, and u keeps the three
  // columns it had.
  run("t:saveTableToDatabase(dir, t, '../escaped') u:loadTableFromDatabase(dir, u, '../../etc/x')");
  EXPECT_FALSE(fs::exists(fs::path(engine->saveDir()).parent_path().parent_path() / "escaped.xml"));
  EXPECT_EQ(log.count("leaves the tables folder"), 2u) << log.text();
  EXPECT_EQ(eval("u:getNumCols()"), "3");

  run("t:saveTableData(dir .. 'plain.xml') v = T.new(nil) v:loadFromFile(dir .. 'plain.xml')");
  // loadFromFile cannot read the plain XML, so v keeps the single column a new table starts with.
  EXPECT_EQ(eval("v:getNumCols()"), "1") << "loadFromFile reads enciphered files only";
}

TEST_F(TableHelperTest, PathFindWritesThePathIntoTheResultTable) {
  // The grid is 3x3 with a wall of -1 in the middle. The result table is then asked for the path
  // from its top-left corner to its bottom-right.
  run(R"(
    grid = T.new(nil)
    grid:setColumnType(1, 2) grid:setColumnName(1, "west")
    grid:addColumn(-1, "int", "middle") grid:addColumn(-1, "int", "east")
    grid:addRow(-1) grid:addRow(-1)
    grid:setRowName(1, "top") grid:setRowName(3, "bottom")
    grid:setValue(2, 2, -1)
    result = T.new("path")
    result:setColumnType(1, 2) result:addColumn(-1, "int", "column")
    result:setValue(1, 1, 42)
    reports = {}
    aiFunctions.pathFind(grid, result, "top", "west", "bottom", "east", 0)
    path = {}
    for i = 1, result:getNumRows() do path[#path + 1] = result:getValue(i, 1) .. ":" .. result:getValue(i, 2) end
  )");
  // The steps are read as row:column. The path is 1:1, 1:2, 2:3, 3:3: it steps diagonally past the
  // wall, and the old 42 is replaced.
  EXPECT_EQ(eval("table.concat(path, ' ')"), "1:1 1:2 2:3 3:3");
  EXPECT_EQ(reports(), 4 * 3) << "each row appended, then its two cells";
  run("aiFunctions.pathFind(grid, result, 1, 1, 2, 2, 0)");
  // A goal on the wall clears the result and finds no path.
  EXPECT_EQ(eval("result:getNumRows()"), "0") << "the goal is a wall";
  // The second call's start row is a Lua table, which is no position. The result is cleared and
  // left empty.
  run("aiFunctions.pathFind(grid, result, 1, 1, 3, 3, 1) aiFunctions.pathFind(grid, result, {}, 1, 3, 3, 1)");
  EXPECT_EQ(eval("result:getNumRows()"), "0") << "cleared, then no position";
}

TEST_F(TableHelperTest, BadArgumentsDoNothing) {
  run(kSetUp);
  // Every function in T is called with no arguments and then with each wrong type in each
  // position. Any Lua error is collected in failures, which must stay empty.
  run(R"(
    world = physics.World.new(0, 0, true)
    others = { nil, 0, "text", {}, true, newproxy(), world, io.stdout }
    failures = {}
    for name, fn in pairs(T) do
      local ok, err = pcall(fn)
      if not ok then failures[#failures + 1] = name .. "(): " .. err end
      for _, other in pairs(others) do
        for _, args in ipairs({ {other}, {other, 1}, {other, 1, 1}, {other, 1, 1, 1}, {other, 1, 1, 1, 1, 1, 1},
                                {t, other}, {t, other, other}, {t, 1, other, 1}, {t, other, 1, 1, 1, 1, 'exact'} }) do
          local ok, err = pcall(fn, unpack(args, 1, 7))
          if not ok then failures[#failures + 1] = name .. ": " .. err end
        end
      end
    end
    for _, args in ipairs({ {}, {t}, {t, t, 1, 1, 1, 1}, {t, 5, 1, 1, 1, 1, 0}, {world, world, 1, 1, 1, 1, 0} }) do
      local ok, err = pcall(aiFunctions.pathFind, unpack(args, 1, 7))
      if not ok then failures[#failures + 1] = "pathFind: " .. err end
    end
  )");
  EXPECT_EQ(eval("table.concat(failures, '\\n')"), "");
  // A handle of the wrong kind reads as nil rather than raising an error.
  EXPECT_EQ(eval("T.getNumRows(world)"), "nil");
  EXPECT_EQ(eval("T.getNumRows(newproxy(true))"), "nil");
  EXPECT_EQ(eval("T.getValue(t, 1)"), "nil");
}

TEST_F(TableHelperTest, NewTakesTheFactoryFromTheEngineState) {
  // A script that replaces the global cannot make `new` use something else.
  run("__tablefactory = newproxy() a = T.new(nil)");
  EXPECT_EQ(eval("a:getNumRows()"), "1");
  // Once the global is nil, and later when it is 5, new returns nil.
  run("__tablefactory = nil b = T.new(nil)");
  EXPECT_EQ(eval("b"), "nil");
  EXPECT_EQ(eval("T.new()") != "nil", false) << "the global is gone";
  run("__tablefactory = 5 c = T.new(nil)");
  EXPECT_EQ(eval("c"), "nil");
}

TEST_F(TableHelperTest, TablesLiveUntilTheStateIsDestroyed) {
  // The handle is dropped and collected twice, yet the table can still be found by its name.
  run("kept = T.new('k') kept:setName('kept one') kept = nil collectgarbage() collectgarbage()");
  ZRTable* found = ZRTable::getTableNamed(u"kept one");
  ASSERT_NE(found, nullptr);
  unsigned int handle = found->handle();
  engine.reset();
  // Destroying the engine's state removes the table, so its handle no longer resolves.
  EXPECT_EQ(ZRTable::tableForHandle(handle), nullptr);
}

TEST_F(TableHelperTest, NativeChangesOfAScriptTableReportToo) {
  run("p = T.new('purchases') p:setName('PurchaseTable') reports = {}");
  ZRTable* table = ZRTable::getTableNamed(u"PurchaseTable");
  ASSERT_NE(table, nullptr);
  // A change made from C++ to a table created by a script reports too, with the value that was
  // given to new.
  table->setCellValue(0, 0, utf16(u"bought"));
  EXPECT_EQ(reports(), 1);
  EXPECT_EQ(eval("reports[1]"), "purchases");
}

}  // namespace
}  // namespace tablestest
