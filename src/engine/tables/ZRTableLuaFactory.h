// The engine state's table factory: every table the scripts create belongs to it and is deleted with it.
#pragma once

#include <cstdint>
#include <vector>

class ZRTableLuaFactory {
 public:
  ZRTableLuaFactory() = default;
  virtual ~ZRTableLuaFactory() = default;
  ZRTableLuaFactory(const ZRTableLuaFactory&) = delete;
  ZRTableLuaFactory& operator=(const ZRTableLuaFactory&) = delete;

  const std::vector<uint32_t>& handles() const { return m_handles; }

 protected:
  std::vector<uint32_t> m_handles;
};
