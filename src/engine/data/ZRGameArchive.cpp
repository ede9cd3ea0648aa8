// Zipped-game extraction: every entry of an archive written under a destination folder, keeping the archive's
// folder structure and overwriting files that exist. Entry names are outside input: a name that is absolute or
// steps up with ".." is skipped, and a backslash counts as a folder separator.
#include <minizip/unzip.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "ZREngine.h"
#include "ZRLog.h"

namespace {

constexpr const char* kTag = "ZR_ExtractGameAtPath";
constexpr size_t kCopyBufferSize = 8192;
constexpr mode_t kFolderMode = 0775;

// The entry's name as a path relative to the destination, or nothing when it would land outside it (absolute,
// or a ".." step) or cannot be a file name (a zero byte inside).
std::optional<std::string> relativeEntryPath(std::string name) {
  if (name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.front() == '/') return std::nullopt;
  for (size_t start = 0; start <= name.size();) {
    size_t end = std::min(name.find('/', start), name.size());
    if (name.compare(start, end - start, "..") == 0) return std::nullopt;
    start = end + 1;
  }
  return name;
}

// The folder part of a path ("" when there is none).
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Creates a folder and the folders above it. 0 when a folder could not be made because its parent is missing;
// other failures (a folder that exists already) are passed over.
int makedir(const std::string& path) {
  if (path.empty()) return 0;
  std::string folder = path;
  if (folder.back() == '/') folder.pop_back();
  if (mkdir(folder.c_str(), kFolderMode) == 0) return 1;
  for (size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
    if (mkdir(folder.substr(0, end).c_str(), kFolderMode) == -1 && errno == ENOENT) return 0;
    if (end == std::string::npos) return 1;
  }
}

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

File openForWriting(const std::string& target) {
  File file(fopen(target.c_str(), "wb"));
  std::string folder = folderOf(target);
  if (!file && !folder.empty() && makedir(folder)) file.reset(fopen(target.c_str(), "wb"));
  return file;
}

// Copies the open entry into the file; UNZ_OK, the entry's read error, or UNZ_ERRNO when writing failed.
int copyEntry(unzFile archive, File file, char* buffer) {
  int status = UNZ_OK;
  for (;;) {
    int read = unzReadCurrentFile(archive, buffer, unsigned(kCopyBufferSize));
    if (read < 0) status = read;
    if (read <= 0) break;
    if (fwrite(buffer, 1, size_t(read), file.get()) != size_t(read)) {
      status = UNZ_ERRNO;
      break;
    }
  }
  if (fclose(file.release()) != 0 && status == UNZ_OK) status = UNZ_ERRNO;
  return status;
}

// The current entry's name, read whole whatever its length.
int entryName(unzFile archive, std::string* name) {
  unz_file_info64 info;
  int status = unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0);
  if (status != UNZ_OK) return status;
  std::string buffer(info.size_filename + 1, '\0');
  status = unzGetCurrentFileInfo64(archive, &info, buffer.data(), uLong(buffer.size()), nullptr, 0, nullptr, 0);
  buffer.resize(info.size_filename);
  *name = std::move(buffer);
  return status;
}

int do_extract_currentfile(unzFile archive, const std::string& destination) {
  std::string name;
  int status = entryName(archive, &name);
  if (status != UNZ_OK) return status;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCopyBufferSize]);
  if (!buffer) return UNZ_INTERNALERROR;

  std::optional<std::string> relative = relativeEntryPath(name);
  if (!relative) {
    LOGE(kTag, "skipped entry \"%s\": it would land outside %s", name.c_str(), destination.c_str());
    return UNZ_OK;
  }
  std::string target = destination + "/" + *relative;
  if (target.back() == '/') {  // a folder entry
    makedir(target);
    return UNZ_OK;
  }

  status = unzOpenCurrentFile(archive);
  if (status != UNZ_OK) return status;
  File file = openForWriting(target);
  if (!file) {
    LOGE(kTag, "cannot write %s: %s", target.c_str(), strerror(errno));
    unzCloseCurrentFile(archive);
    return UNZ_ERRNO;
  }
  status = copyEntry(archive, std::move(file), buffer.get());
  int closed = unzCloseCurrentFile(archive);  // reports a damaged entry (CRC) once it was read whole
  if (status == UNZ_OK) status = closed;
  if (status != UNZ_OK) {
    LOGE(kTag, "cannot extract %s (error %d); the partial file is removed", target.c_str(), status);
    remove(target.c_str());
  }
  return status;
}

int do_extract(unzFile archive, const std::string& destination) {
  unz_global_info64 info;
  int status = unzGetGlobalInfo64(archive, &info);
  if (status != UNZ_OK) return status;
  for (ZPOS64_T entry = 0; entry < info.number_entry; ++entry) {
    status = do_extract_currentfile(archive, destination);
    if (status != UNZ_OK) return status;
    if (entry + 1 < info.number_entry && (status = unzGoToNextFile(archive)) != UNZ_OK) return status;
  }
  return UNZ_OK;
}

// True for an archive with no entries at all: a lone end-of-central-directory record, which the unzip library
// cannot open because it never looks for that record at the very start of the file.
bool isEmptyArchive(const char* path) {
  File file(fopen(path, "rb"));
  unsigned char record[22];
  if (!file || fread(record, 1, sizeof record, file.get()) != sizeof record) return false;
  const unsigned char signature[] = {'P', 'K', 5, 6};
  return memcmp(record, signature, sizeof signature) == 0 && record[10] == 0 && record[11] == 0;
}

struct ArchiveCloser {
  void operator()(void* archive) const {
    unzCloseCurrentFile(archive);
    unzClose(archive);
  }
};

}  // namespace

extern "C" int32_t ZR_ExtractGameAtPathTo(const char* archivePath, const char* destination) {
  if (!archivePath || !destination || !*destination) return UNZ_PARAMERROR;
  std::unique_ptr<void, ArchiveCloser> archive(unzOpen64(archivePath));
  if (!archive) {
    if (isEmptyArchive(archivePath)) return UNZ_OK;
    LOGE(kTag, "cannot open the archive %s", archivePath);
    return UNZ_ERRNO;
  }
  int status = do_extract(archive.get(), destination);
  if (status != UNZ_OK) LOGE(kTag, "extraction of %s stopped (error %d)", archivePath, status);
  return status;
}

extern "C" int32_t ZR_ExtractGameAtPath(const char* archivePath) { return ZR_ExtractGameAtPathTo(archivePath, "."); }
