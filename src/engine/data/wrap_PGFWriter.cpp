// Lua binding of the document writers: pgf.writer.newToFile(path, format), newToString(format), and the
// methods below. Arguments are read counted back from the last one, except getString, which takes its writer
// from the first. A closed writer, or a value that is not a writer, gives no result.
#include "wrap_PGFWriter.h"

#include <lua.hpp>

#include <memory>

#include "PGFWriter.h"
#include "ZRLuaBind.h"

namespace {

using zr::lua::argIndex;
using zr::lua::textArg;

constexpr const char* kWriterMetatable = "pgf.writerMT";

PGFWriter** slotAt(lua_State* L, int index) {
  return static_cast<PGFWriter**>(zr::lua::toUserdata(L, index, kWriterMetatable));
}

int pushWriter(lua_State* L, std::unique_ptr<PGFWriter> writer) {
  if (!writer) {
    lua_pushnil(L);
    return 1;
  }
  PGFWriter** slot = zr::lua::pushObject<PGFWriter>(L, nullptr, kWriterMetatable);
  *slot = writer.release();
  return 1;
}

// Deletes the writer held at `index`, once.
void deleteWriterAt(lua_State* L, int index) {
  if (PGFWriter** slot = slotAt(L, index)) {
    delete *slot;
    *slot = nullptr;
  }
}

// Runs `call` on the writer that is argument `k` counted back, and returns its status.
template <int k, class Call>
int withWriter(lua_State* L, Call call) {
  PGFWriter* writer = zr::lua::toObject<PGFWriter>(L, argIndex(L, k), kWriterMetatable);
  if (!writer) return 0;
  lua_pushinteger(L, call(writer));
  return 1;
}

int newToFile(lua_State* L) { return pushWriter(L, PGFWriter::newToFile(textArg(L, 2), textArg(L, 1))); }

int newToString(lua_State* L) { return pushWriter(L, PGFWriter::newToString(textArg(L, 1))); }

int close(lua_State* L) {
  deleteWriterAt(L, argIndex(L, 1));
  return 0;
}

int startDocument(lua_State* L) {
  return withWriter<1>(L, [](PGFWriter* writer) { return writer->startDocument(); });
}

int endDocument(lua_State* L) {
  return withWriter<1>(L, [](PGFWriter* writer) { return writer->endDocument(); });
}

int startElement(lua_State* L) {
  return withWriter<2>(L, [L](PGFWriter* writer) { return writer->startElement(textArg(L, 1)); });
}

int endElement(lua_State* L) {
  return withWriter<1>(L, [](PGFWriter* writer) { return writer->endElement(); });
}

int writeAttribute(lua_State* L) {
  return withWriter<3>(L, [L](PGFWriter* writer) { return writer->writeAttribute(textArg(L, 2), textArg(L, 1)); });
}

int writeTextValue(lua_State* L) {
  return withWriter<2>(L, [L](PGFWriter* writer) { return writer->writeTextValue(textArg(L, 1)); });
}

int getString(lua_State* L) {
  PGFWriter* writer = zr::lua::toObject<PGFWriter>(L, zr::lua::positionIndex(L, 1), kWriterMetatable);
  if (!writer) return 0;
  std::optional<std::string_view> text = writer->getString();
  if (text)
    lua_pushlstring(L, text->data(), text->size());
  else
    lua_pushnil(L);
  return 1;
}

// A writer the scripts dropped without closing is deleted with its handle, so a file writer's output is complete.
int collect(lua_State* L) {
  deleteWriterAt(L, 1);
  return 0;
}

const luaL_Reg kWriterFunctions[] = {
    {"newToFile", newToFile},
    {"newToString", newToString},
    {"close", close},
    {"startDocument", startDocument},
    {"endDocument", endDocument},
    {"startElement", startElement},
    {"endElement", endElement},
    {"writeAttribute", writeAttribute},
    {"writeTextValue", writeTextValue},
    {"getString", getString},
    {nullptr, nullptr},
};

}  // namespace

void PGFPushWriterLibrary(lua_State* L) {
  lua_newtable(L);
  luaL_register(L, nullptr, kWriterFunctions);
  luaL_newmetatable(L, kWriterMetatable);
  lua_pushvalue(L, -2);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, collect);
  lua_setfield(L, -2, "__gc");
  lua_pop(L, 1);
}
