#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ZRLog.h"

namespace zrfuzz {

namespace fs = std::filesystem;

namespace {

std::string processPath(const std::string& name) {
  return (fs::temp_directory_path() / ("zrfuzz-" + std::to_string(getpid()) + "-" + name)).string();
}

}  // namespace

InputFile::InputFile(std::string suffix) : m_path(processPath("input" + suffix)) {}

InputFile::~InputFile() {
  std::error_code ignored;
  fs::remove(m_path, ignored);
}

const std::string& InputFile::write(const uint8_t* data, size_t size) {
  std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  require(static_cast<bool>(out), "cannot write the input file");
  return m_path;
}

ScratchFolder::ScratchFolder() : m_path(processPath("folder")) { fs::create_directories(m_path); }

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  fs::remove_all(m_path, ignored);
}

void ScratchFolder::empty() const {
  for (const auto& entry : fs::directory_iterator(m_path)) fs::remove_all(entry.path());
}

std::optional<ChosenInput> chooseReader(const uint8_t* data, size_t size) {
  if (size == 0) return std::nullopt;
  return ChosenInput{data[0], std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

void require(bool holds, const char* message) {
  if (holds) return;
  fprintf(stderr, "fuzz check failed: %s\n", message);
  abort();
}

}  // namespace zrfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ALSOFT_DRIVERS", "null", 0);
  ZRSetLogSink([](const char*, unsigned long, void*) {}, nullptr);
  return 0;
}
