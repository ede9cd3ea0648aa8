// The engine state's table factory: every table the scripts create belongs to it and is deleted with it.
#pragma once

#include "ZRTableFactory.h"

class ZRTableLuaFactory : public ZRTableFactory {
 public:
  ZRTableLuaFactory() = default;
  ~ZRTableLuaFactory() override = default;
};
