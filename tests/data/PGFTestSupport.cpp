/*
 * Builds the engine for the document tests on zrtest::Engine with a script that defines dump and
 * an empty initEngine, and hands C++ strings to Lua as globals.
 */
#include "PGFTestSupport.h"

#include <lua.hpp>

namespace zrpgftest {

namespace {

// dump writes [0] first, then string keys in sorted order, then the array part. It counts every
// key, so a key outside these groups adds "?": {1,[3]=2} counts 2 keys but makes 1 part.
const char* const kEngineSource = R"lua(
function dump(value)
  if type(value) == "string" then return string.format("%q", value) end
  if type(value) ~= "table" then return tostring(value) end
  local parts, names, keys = {}, {}, 0
  for key in pairs(value) do
    keys = keys + 1
    if type(key) == "string" then names[#names + 1] = key end
  end
  table.sort(names)
  if value[0] ~= nil then parts[#parts + 1] = "[0]=" .. dump(value[0]) end
  for _, name in ipairs(names) do parts[#parts + 1] = name .. "=" .. dump(value[name]) end
  for _, item in ipairs(value) do parts[#parts + 1] = dump(item) end
  if #parts ~= keys then parts[#parts + 1] = "?" end
  return "{" .. table.concat(parts, ",") .. "}"
end
function initEngine() end
)lua";

}  // namespace

DocumentEngine::DocumentEngine() : zrtest::Engine(kEngineSource) {}

void DocumentEngine::setText(const char* name, const std::string& text) {
  // The string is pushed with its length, so zero bytes inside the text reach the script whole.
  lua_pushlstring(L(), text.data(), text.size());
  // lua_setglobal pops the pushed string, so the stack is as it was before the call.
  lua_setglobal(L(), name);
}

}  // namespace zrpgftest
