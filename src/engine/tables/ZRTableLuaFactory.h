// The engine state's table factory: every table the scripts create is a ZRTableLuaWrapper made here, and is
// deleted with the factory.
#pragma once

#include "ZRTableFactory.h"

struct lua_State;

class ZRTableLuaFactory : public ZRTableFactory {
 public:
  ZRTableLuaFactory() = default;
  ~ZRTableLuaFactory() override = default;

  using ZRTableFactory::createTable;
  // A table reporting its changes to the scripts of `L` with the value of registry reference `reference`.
  virtual ZRTable* createTable(lua_State* L, int reference);
};
