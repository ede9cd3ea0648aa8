// What the fuzz harnesses share: inputs written to files for the readers that open files, and a check that stops
// the run when a reader breaks a rule it promises. Linking it also sets every harness up before its first input
// (LLVMFuzzerInitialize): the engine's log lines go nowhere, as the readers log every refusal and fuzzing makes
// millions, and OpenAL opens its null device, as decoding needs no sound card.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zrfuzz {

// A file of this process holding the input, ending in `suffix` (readers choose their decoder by it); rewritten
// by each write and removed at exit.
class InputFile {
 public:
  explicit InputFile(std::string suffix);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  const std::string& write(const uint8_t* data, size_t size);
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// A fresh folder of this process; empty() removes everything in it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return m_path; }
  void empty() const;

 private:
  std::string m_path;
};

// An input for a harness that feeds several readers: its first byte chooses the reader, the rest is the file.
// Nothing for an empty input.
struct ChosenInput {
  uint8_t choice;
  std::string bytes;
};
std::optional<ChosenInput> chooseReader(const uint8_t* data, size_t size);

// A binary property list made by following `recipe`, so that mutations reach dictionary keys in UTF-16 (zero
// units included) rather than only the bytes of lists in the corpus. The recipe is a run of members of the top
// dictionary, each a kind byte, a key (a count byte, then that many UTF-16 units of two bytes) and a value chosen by
// the kind: a UTF-16 text (a count byte and its units), a boolean, a date (eight bytes), a dictionary of the
// members made so far or an array of their values.
std::string generatedBinaryList(const std::string& recipe);

// Aborts (a finding) with the message when `holds` is false.
void require(bool holds, const char* message);

}  // namespace zrfuzz
