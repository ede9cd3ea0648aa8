/*
 * Writes a zip archive with minizip, one entry per name and contents pair, deflated at the default
 * level or stored with method 0. The ASSERT_* macros return from the function on the first
 * failure, which needs its void return.
 */
#include "ZipArchive.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

namespace zrtest {

void makeArchive(const std::string& path, const ZipEntries& entries, bool compressed) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const auto& [name, contents] : entries) {
    ASSERT_EQ(zipOpenNewFileInZip(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                  compressed ? Z_DEFLATED : 0, compressed ? Z_DEFAULT_COMPRESSION : 0),
              ZIP_OK)
        << name;
    ASSERT_EQ(zipWriteInFileInZip(zip, contents.data(), unsigned(contents.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

}  // namespace zrtest
