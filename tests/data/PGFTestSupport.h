// Helpers shared by the document tests: an engine whose script can print document tables in one canonical form,
// and texts handed to the scripts byte for byte.
#pragma once

#include <string>

#include "TestSupport.h"

namespace zrpgftest {

// An engine state whose script defines dump(value): a table as {[0]=name,attr=value,...,child,...} with the
// attribute names sorted and strings quoted, and any key outside that shape marked "?".
class DocumentEngine : public zrtest::Engine {
 public:
  DocumentEngine();
  // Sets the global `name` to `text`, zero bytes included.
  void setText(const char* name, const std::string& text);
};

}  // namespace zrpgftest
