/*
 * Drives the native prototype helpers from Lua through a zrtest::Engine loaded with kEngine, a
 * script that builds arrays of named children over a spying prototype and renders them as text.
 * Each case evaluates a Lua snippet and compares the string it returns, such as "true" or
 * "a,b,c|x=a,y=b,z=c|". The last case feeds every function every odd argument to show none of them
 * raise.
 */
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "TestSupport.h"
#include "ZRPrototypical.h"

namespace {

// Helpers the cases below share: arrays of named children under a prototype whose removeObjectForKey records
// its calls before doing the native removal.
const char* const kEngine = R"(
function initEngine() end

Spied = {}
function Spied.removeObjectForKey(self, key)
  local calls = rawget(self, 'calls')
  calls[#calls + 1] = tostring(key)
  return NativeHierarchicalObject.removeObjectForKey(self, key)
end

-- items: a list of {name, key}; a nil key makes the array generate one.
function makeArray(items)
  local array = NativeHierarchicalObject.create(Spied)
  for _, item in ipairs(items) do
    NativePrototypicalArray.addObjectAtIndex(array, {name = item[1]}, 0, item[2])
  end
  rawset(array, 'calls', {})
  return array
end

function abc() return makeArray({{'a', 'x'}, {'b', 'y'}, {'c', 'z'}}) end

-- "order|key=name,...|spy calls", with generated keys shown as id######.
function describe(array)
  local names, keys = {}, {}
  for i = 1, #array do names[i] = array[i].name end
  for key in pairs(rawget(array, '_childKeys')) do
    local shown = tostring(key):gsub('^id%d%d%d%d%d%d$', 'id######')
    local child = rawget(array, key)
    local linked = child and rawget(child, '_parent') == array and rawget(child, '_objectKey') == key
    keys[#keys + 1] = shown .. '=' .. (child and child.name or '?') .. (linked and '' or '!')
  end
  table.sort(keys)
  return table.concat(names, ',') .. '|' .. table.concat(keys, ',') .. '|' .. table.concat(rawget(array, 'calls'), ',')
end
)";

// gtest builds a new fixture for each case, so every case starts from its own engine with kEngine
// loaded and no globals left by another case.
class Prototypical : public ::testing::Test {
 protected:
  // Runs `body` as a function and returns its result as text.
  std::string call(const std::string& body) { return engine.eval("(function() " + body + " end)()"); }
  zrtest::Engine engine{kEngine};
};

// P starts empty, so P.__index == P shows that create itself points the prototype's __index at P.
TEST_F(Prototypical, InstancesTakeThePrototypeAsMetatableAndItsToString) {
  EXPECT_EQ(call("P = {} local i = NativeObject.create(P) return getmetatable(i) == P and P.__index == P"), "true");
  // P defines no __tostring of its own: the copy must be read through P's metatable, not raw.
  EXPECT_EQ(call("GP = {__tostring = function() return 'gp' end} GP.__index = GP "
                 "local P = setmetatable({}, GP) local i = NativeObject.create(P) "
                 "return rawget(i, '__tostring') == GP.__tostring and tostring(NativeObject.create(i)) == 'gp'"),
            "true");
  // Each hierarchical instance gets its own empty _childKeys table, held raw on the instance
  // rather than shared through the prototype.
  EXPECT_EQ(call("local P = {} local h1, h2 = NativeHierarchicalObject.create(P), NativeHierarchicalObject.create(P) "
                 "local k = rawget(h1, '_childKeys') "
                 "return type(k) == 'table' and next(k) == nil and k ~= rawget(h2, '_childKeys') "
                 "and getmetatable(h1) == P"),
            "true");
  // A prototype that is not a table still yields a table instance, only without a metatable.
  EXPECT_EQ(call("local i = NativeObject.create(5) return type(i) == 'table' and getmetatable(i) == nil"), "true");
}

TEST_F(Prototypical, InstanceOfAnswersTypeNamesClassSetsAndPrototypeChains) {
  // viaSet finds C in its class set; viaChain and deep reach C only through _prototype links, deep
  // through 51 of them; noSet has a link but no class set; cycle1 and cycle2 point at each other.
  engine.run(R"(
    C = {}
    WithClass = {__classSet = {}} WithClass.__index = WithClass WithClass.__classSet[C] = true
    EmptySet = {__classSet = {}} EmptySet.__index = EmptySet
    viaSet = NativeObject.create(WithClass)
    viaChain = NativeObject.create(EmptySet) viaChain._prototype = {_prototype = C}
    noSet = {_prototype = C}
    cycle1, cycle2 = NativeObject.create(EmptySet), {} cycle1._prototype = cycle2 cycle2._prototype = cycle1
    deep = NativeObject.create(EmptySet)
    local link = deep for i = 1, 50 do link._prototype = {} link = link._prototype end link._prototype = C
  )");
  struct Case {
    const char* arguments;
    const char* result;
  } cases[] = {
      {"{}, 'table'", "true"},       {"5, 'number'", "true"},        {"5, {}", "false"},
      {"'s', 'string'", "true"},     {"nil, 'nil'", "true"},         {"print, 'function'", "true"},
      {"{}, 'number'", "false"},     {"5, 5", "false"},              {"viaSet, C", "true"},
      {"viaChain, C", "true"},       {"noSet, C", "false"},          {"viaSet, {}", "false"},
      {"cycle1, C", "false"},        {"deep, C", "true"},            {"{__classSet = 5}, C", "false"},
      {"{__classSet = {}, _prototype = 'x'}, C", "false"},           {"viaSet", "false"},
  };
  // A string class is compared with the value's type name and a number class never matches; noSet
  // shows no chain is followed without a table __classSet, a non-table link or a loop ends the
  // walk with false, and a missing class gives false.
  for (const auto& c : cases)
    EXPECT_EQ(engine.eval(std::string("NativeInstanceOf(") + c.arguments + ")"), c.result) << c.arguments;
}

TEST_F(Prototypical, ChildrenAreHeldUnderKeysWithBackLinks) {
  // o and its child c stay in the engine, so the checks below run one after another on the same
  // object.
  engine.run("o = NativeHierarchicalObject.create({}) c = {} NativeHierarchicalObject.setObjectForKey(o, c, 'k')");
  // Storing sets the raw field on o, the child's _parent and _objectKey, and o._childKeys.k to
  // true.
  EXPECT_EQ(call("return rawget(o, 'k') == c and c._parent == o and c._objectKey == 'k' and o._childKeys.k"), "true");
  EXPECT_EQ(call("return NativeHierarchicalObject.removeObjectForKey(o, 'k') == c"), "true");
  // Removal clears the raw field, the child's _parent and the _childKeys entry, but the child
  // keeps its _objectKey of 'k'.
  EXPECT_EQ(call("return tostring(rawget(o, 'k')) .. tostring(c._parent) .. c._objectKey .. tostring(o._childKeys.k)"),
            "nilnilknil");

  // A second child under a used key replaces the first, which loses its parent.
  EXPECT_EQ(call("local c1, c2 = {}, {} NativeHierarchicalObject.setObjectForKey(o, c1, 'k') "
                 "NativeHierarchicalObject.setObjectForKey(o, c2, 'k') "
                 "return rawget(o, 'k') == c2 and c1._parent == nil and c2._parent == o"),
            "true");
  // A nil child only removes.
  EXPECT_EQ(call("NativeHierarchicalObject.setObjectForKey(o, nil, 'k') return rawget(o, 'k') == nil and "
                 "o._childKeys.k == nil"),
            "true");
  // A number key stays a number.
  EXPECT_EQ(call("local n = {} NativeHierarchicalObject.setObjectForKey(o, n, 5) "
                 "return rawget(o, 5) == n and type(n._objectKey) == 'number' and rawget(o, '5') == nil"),
            "true");
  // A child whose parent is another object keeps that parent when removed.
  EXPECT_EQ(call("local other, n = {}, {} NativeHierarchicalObject.setObjectForKey(o, n, 'm') n._parent = other "
                 "return NativeHierarchicalObject.removeObjectForKey(o, 'm') == n and n._parent == other"),
            "true");
  // Nothing is stored without a key or without the object's own _childKeys.
  EXPECT_EQ(call("local c3 = {} NativeHierarchicalObject.setObjectForKey(o, c3, nil) "
                 "NativeHierarchicalObject.setObjectForKey(o, c3, 0/0) "
                 "local plain = setmetatable({}, {__index = o}) NativeHierarchicalObject.setObjectForKey(plain, c3, 'k') "
                 "return c3._parent == nil and next(plain) == nil and "
                 "select('#', NativeHierarchicalObject.removeObjectForKey(o, nil))"),
            "1");
}

TEST_F(Prototypical, ArraysInsertMoveAndRemoveKeyedChildren) {
  // Each expected text is describe(a) for a = a,b,c under keys x,y,z. Index 0, a negative index,
  // one past the end or no index appends; a key already in use first removes its old child through
  // the spied removeObjectForKey, so 'x' at 1 gives d,b,c; a nil or empty key gets a generated id
  // key; a nil child only removes; removing outside 1..3 or by a non-number does nothing.
  struct Case {
    const char* action;  // applied to `a`, made by abc()
    const char* expected;
  } cases[] = {
      {"add(a, {name = 'd'}, 0, nil)", "a,b,c,d|id######=d,x=a,y=b,z=c|"},
      {"add(a, {name = 'd'}, 1, 'k')", "d,a,b,c|k=d,x=a,y=b,z=c|"},
      {"add(a, {name = 'd'}, 3, 'k')", "a,b,d,c|k=d,x=a,y=b,z=c|"},
      {"add(a, {name = 'd'}, 4, 'k')", "a,b,c,d|k=d,x=a,y=b,z=c|"},
      {"add(a, {name = 'd'}, -2, 'k')", "a,b,c,d|k=d,x=a,y=b,z=c|"},
      {"add(a, {name = 'd'}, 2, '')", "a,d,b,c|id######=d,x=a,y=b,z=c|"},
      {"add(a, {name = 'd'}, 1, 'x')", "d,b,c|x=d,y=b,z=c|x"},
      {"add(a, {name = 'd'}, 3, 'z')", "a,b,d|x=a,y=b,z=d|z"},
      {"add(a, nil, 1, 'y')", "a,c|x=a,z=c|y"},
      {"add(a, {name = 'd'})", "a,b,c,d|id######=d,x=a,y=b,z=c|"},
      {"remove(a, 2)", "a,c|x=a,z=c|y"},
      {"remove(a, 3)", "a,b|x=a,y=b|z"},
      {"remove(a, 0)", "a,b,c|x=a,y=b,z=c|"},
      {"remove(a, 4)", "a,b,c|x=a,y=b,z=c|"},
      {"remove(a, 'x')", "a,b,c|x=a,y=b,z=c|"},
  };
  engine.run("add, remove = NativePrototypicalArray.addObjectAtIndex, NativePrototypicalArray.removeObjectAtIndex");
  for (const auto& c : cases)
    EXPECT_EQ(call(std::string("local a = abc() ") + c.action + " return describe(a)"), c.expected) << c.action;

  // Removing from the middle shifts the later children down, so nothing is left at the old last
  // index.
  EXPECT_EQ(call("local a = abc() remove(a, 2) return rawget(a, 3) == nil and #a == 2"), "true");
  // A generated key has the form id plus six digits and becomes the child's _objectKey.
  EXPECT_EQ(call("local a = abc() add(a, {name = 'd'}, 0, nil) return (next(a._childKeys) and "
                 "(a[4]._objectKey:match('^id%d%d%d%d%d%d$') ~= nil))"),
            "true");
}

TEST_F(Prototypical, IndexOfObjectComparesWithEqualityUpToTheFirstHole) {
  // items has a hole at index 4, and x and y share an __eq that always answers true, so a search
  // for y stops at x.
  engine.run(R"(
    eq = {__eq = function() return true end}
    x, y = setmetatable({}, eq), setmetatable({}, eq)
    items = {'a', 'b', x, nil, 'c'}
  )");
  // A hit gives one result; a miss, a target past the hole, a nil target or a non-table list give
  // no result at all, not even nil.
  struct Case {
    const char* arguments;
    const char* result;  // the count of results and the index
  } cases[] = {
      {"items, 'b'", "1 2"}, {"items, y", "1 3"},     {"items, 'c'", "0 nil"},
      {"items, nil", "0 nil"}, {"items, 'zz'", "0 nil"}, {"5, 'a'", "0 nil"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(call(std::string("local function count(...) return select('#', ...) .. ' ' .. tostring((...)) end "
                               "return count(NativePrototypicalArray.indexOfObject(") +
                       c.arguments + "))"),
              c.result)
        << c.arguments;
}

TEST_F(Prototypical, ObserversAreCalledInOrderUpToTheFirstHole) {
  // subject's _observers holds o1, a table without observeValueChange, one that inherits it
  // through __index, o2, a hole, then o3.
  engine.run(R"(
    calls = {}
    function observer(name)
      return {observeValueChange = function(self, object, key)
        calls[#calls + 1] = name .. ':' .. tostring(self.name == name) .. ':' .. tostring(object == subject) .. ':' .. tostring(key)
      end, name = name}
    end
    Inherited = {observeValueChange = function(self, object, key) calls[#calls + 1] = 'inherited:' .. tostring(key) end}
    Inherited.__index = Inherited
    subject = {_observers = {observer('o1'), {}, setmetatable({}, Inherited), observer('o2'), nil, observer('o3')}}
  )");
  // The entry without the method is skipped, the inherited method is called, and o3 past the hole
  // is never reached; each call gets the observer as self, the subject and the key.
  EXPECT_EQ(call("NativeNotifyObserversOfChange(subject, 'x') return table.concat(calls, ' ')"),
            "o1:true:true:x inherited:x o2:true:true:x");
  // Arguments after the key are dropped, and a missing key reaches observers as nil.
  EXPECT_EQ(call("calls = {} NativeNotifyObserversOfChange(subject, 'y', 'extra') "
                 "NativeNotifyObserversOfChange(subject) return table.concat(calls, ' ')"),
            "o1:true:true:y inherited:y o2:true:true:y o1:true:true:nil inherited:nil o2:true:true:nil");
  // An observer's error is not caught inside the notification; it reaches the caller's pcall.
  EXPECT_EQ(call("local failing = {_observers = {{observeValueChange = function() error('observer failed') end}}} "
                 "local ok, message = pcall(NativeNotifyObserversOfChange, failing, 'x') "
                 "return tostring(ok) .. ' ' .. tostring(message:match('observer failed'))"),
            "false observer failed");
}

TEST_F(Prototypical, GeneratedKeysAreFreeAndLeaveTheObjectAlone) {
  // The same seed yields the same keys, so the first key after seed 7 is known.
  ZRPrototypical::seedObjectKeys(7);
  EXPECT_EQ(engine.eval("NativeHierarchicalObject.generateRandomObjectKey({})"), "id685903");
  // After reseeding, the first candidate id685903 is already a field of o, so the next one is
  // drawn; o still has one field, so generating never stores the key.
  ZRPrototypical::seedObjectKeys(7);
  EXPECT_EQ(call("local o = {id685903 = true} local key = NativeHierarchicalObject.generateRandomObjectKey(o) "
                 "local n = 0 for _ in pairs(o) do n = n + 1 end return key .. ' ' .. n"),
            "id289636 1");
  // A non-table object still gets a key of the id-plus-six-digits form.
  EXPECT_EQ(call("return NativeHierarchicalObject.generateRandomObjectKey(5):match('^id%d%d%d%d%d%d$') ~= nil"),
            "true");
}

TEST_F(Prototypical, TypeCodeAndCreateTable) {
  // The codes match the Lua C API type constants, -1 being LUA_TNONE for no argument; with two
  // arguments the last one counts, so typeCode(1, 's') gives 4, a string. createTable returns an
  // empty table for any sizes, negative or huge.
  struct Case {
    const char* expression;
    const char* result;
  } cases[] = {
      {"typeCode(nil)", "0"},
      {"typeCode()", "-1"},
      {"typeCode(true)", "1"},
      {"typeCode(1)", "3"},
      {"typeCode(1, 's')", "4"},
      {"typeCode({})", "5"},
      {"typeCode(print)", "6"},
      {"typeCode(coroutine.create(print))", "8"},
      {"type(createTable(4, 2)) .. tostring(next(createTable(4, 2)))", "tablenil"},
      {"type(createTable())", "table"},
      {"type(createTable(-1, -5))", "table"},
      {"type(createTable(1e12, 1e12))", "table"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine.eval(c.expression), c.result) << c.expression;
}

// Every function with every odd argument in every position: none may crash, hang or raise, and each gives its
// fixed number of results.
TEST_F(Prototypical, OddArgumentsNeverCrashOrRaise) {
  // values carries n = 14 so the leading nil still counts; each functions entry gives the
  // function, how many positions to fill and how many results it must return. each tries every
  // value in every position, 14^4 = 38416 calls for addObjectAtIndex, and each function is also
  // called bare; indexOfObject sets no count, as it returns one result or none.
  EXPECT_EQ(call(R"(
    local cycle1, cycle2 = {__classSet = {}}, {}
    cycle1._prototype = cycle2 cycle2._prototype = cycle1
    local values = {
      n = 14, nil, 5, 's', true, {}, {_observers = true}, {__classSet = 5}, {_prototype = 'x'}, cycle1,
      {_childKeys = 5}, {_observers = {5, 's', true, {observeValueChange = 5}}}, 0/0,
      NativeHierarchicalObject.create({}), setmetatable({}, {__index = function() end}),
    }
    local functions = {
      {NativePrototypicalArray.indexOfObject, 2}, {NativePrototypicalArray.addObjectAtIndex, 4, 0},
      {NativePrototypicalArray.removeObjectAtIndex, 2, 0}, {NativeHierarchicalObject.create, 1, 1},
      {NativeHierarchicalObject.generateRandomObjectKey, 1, 1}, {NativeHierarchicalObject.setObjectForKey, 3, 0},
      {NativeHierarchicalObject.removeObjectForKey, 2, 1}, {NativeObject.create, 1, 1},
      {NativeInstanceOf, 2, 1}, {NativeNotifyObserversOfChange, 2, 0},
    }
    local failures = {}
    local function pack(...) return {n = select('#', ...), ...} end
    local function try(f, expected, ...)
      local results = pack(pcall(f, ...))
      if not results[1] then
        failures[#failures + 1] = tostring(results[2])
      elseif expected and results.n - 1 ~= expected then
        failures[#failures + 1] = 'results ' .. (results.n - 1)
      end
    end
    for _, entry in ipairs(functions) do
      local f, arity, expected = entry[1], entry[2], entry[3]
      local function each(args, position)
        if position > arity then return try(f, expected, unpack(args, 1, arity)) end
        for i = 1, values.n do
          args[position] = values[i]
          each(args, position + 1)
        end
      end
      each({}, 1)
      try(f, expected)
    end
    return #failures == 0 and 'ok' or table.concat(failures, '; ', 1, math.min(#failures, 5))
  )"),
            "ok");
}

}  // namespace
