// `ZRTableFactory`: makes tables and owns them; deleting the factory deletes every table it made that is still
// alive.
#pragma once

#include <cstdint>
#include <vector>

class ZRTable;

class ZRTableFactory {
 public:
  ZRTableFactory() = default;
  virtual ~ZRTableFactory();
  ZRTableFactory(const ZRTableFactory&) = delete;
  ZRTableFactory& operator=(const ZRTableFactory&) = delete;

  virtual ZRTable* createTable();

  // The handles of the tables made, in creation order (also of those deleted since).
  const std::vector<uint32_t>& handles() const { return m_handles; }

 protected:
  std::vector<uint32_t> m_handles;
};
