/*
 * Implements the helpers the fuzz harnesses share. InputFile and ScratchFolder both take their
 * paths from processPath, so concurrent fuzzing processes never share one, and their destructors
 * remove those paths while ignoring errors. generatedBinaryList reads members from a Recipe until
 * it runs out or 1000 members exist, then writes their top dictionary.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "BinaryPropertyList.h"
#include "Recipe.h"
#include "ZRLog.h"

namespace zrfuzz {

namespace fs = std::filesystem;

namespace {

// The process id in the name keeps each process's files apart, e.g. zrfuzz-4242-folder.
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
  // Truncating ensures a short input keeps no tail bytes from a longer earlier one.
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
  // The first byte is the choice; a one-byte input gives an empty file.
  return ChosenInput{data[0], std::string(reinterpret_cast<const char*>(data) + 1, size - 1)};
}


std::string generatedBinaryList(const std::string& recipe) {
  Recipe read(recipe);
  BinaryPropertyList list;
  std::vector<std::pair<BinaryPropertyList::Ref, BinaryPropertyList::Ref>> members;
  while (!read.done() && members.size() < 1000) {
    const uint8_t kind = read.byte();
    const auto key = list.utf16(read.text());
    BinaryPropertyList::Ref value = 0;
    // Cases 3 and 4 take the members made so far, so each nests everything before it.
    switch (kind % 5) {
      case 0: value = list.utf16(read.text()); break;
      case 1: value = list.boolean(kind & 0x80); break;
      case 2: value = list.date(read.number()); break;
      case 3: value = list.dictionary(members); break;
      default: {
        std::vector<BinaryPropertyList::Ref> values;
        for (const auto& member : members) values.push_back(member.second);
        value = list.array(values);
      }
    }
    members.emplace_back(key, value);
  }
  return list.bytes(list.dictionary(members));
}

void require(bool holds, const char* message) {
  if (holds) return;
  fprintf(stderr, "fuzz check failed: %s\n", message);
  abort();
}

}  // namespace zrfuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The last argument 0 keeps a value the environment already sets.
  setenv("ALSOFT_DRIVERS", "null", 0);
  ZRSetLogSink([](const char*, unsigned long, void*) {}, nullptr);
  return 0;
}
