// Runs a harness once over stored inputs without libFuzzer, so the sanitizer build of the tests (GCC) replays every
// corpus: `NAME_replay [--timeout SECONDS] FILE_OR_FOLDER...`. Each input goes through LLVMFuzzerTestOneInput as
// libFuzzer would pass it; a finding aborts the process (a sanitizer report or the harness's own check), an input
// that runs past the timeout is reported and fails the run, as with libFuzzer's -timeout.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

const char* gCurrentInput = "";

void reportTimeout(int) {
  // Only async-signal-safe calls here.
  const char message[] = "fuzz replay: an input ran past the timeout: ";
  (void)!write(STDERR_FILENO, message, sizeof message - 1);
  (void)!write(STDERR_FILENO, gCurrentInput, std::char_traits<char>::length(gCurrentInput));
  (void)!write(STDERR_FILENO, "\n", 1);
  _exit(70);
}

std::vector<std::string> inputsUnder(const std::vector<std::string>& roots) {
  std::vector<std::string> inputs;
  for (const std::string& root : roots) {
    if (!std::filesystem::is_directory(root)) {
      inputs.push_back(root);
      continue;
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
      if (entry.is_regular_file()) inputs.push_back(entry.path().string());
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

bool runInput(const std::string& path, unsigned timeout) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "fuzz replay: cannot read %s\n", path.c_str());
    return false;
  }
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // A copy of exactly the input's size, so reads past its end trip the address sanitizer.
  std::vector<uint8_t> data(bytes.begin(), bytes.end());
  gCurrentInput = path.c_str();
  alarm(timeout);
  LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
  alarm(0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned timeout = 25;
  std::vector<std::string> roots;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--timeout" && i + 1 < argc)
      timeout = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    else
      roots.push_back(word);
  }
  if (roots.empty()) {
    std::fprintf(stderr, "usage: %s [--timeout SECONDS] FILE_OR_FOLDER...\n", argv[0]);
    return 2;
  }
  std::signal(SIGALRM, reportTimeout);
  LLVMFuzzerInitialize(&argc, &argv);
  const std::vector<std::string> inputs = inputsUnder(roots);
  // The readers report each refused input on standard output, as under libFuzzer's -close_fd_mask=1.
  std::fflush(stdout);
  if (FILE* sink = std::fopen("/dev/null", "w")) dup2(fileno(sink), STDOUT_FILENO);
  // libFuzzer starts with the empty input.
  static const uint8_t kNothing = 0;
  LLVMFuzzerTestOneInput(&kNothing, 0);
  size_t ran = 0;
  for (const std::string& input : inputs)
    if (runInput(input, timeout)) ++ran;
  std::fprintf(stderr, "fuzz replay: %zu of %zu inputs run, no finding\n", ran, inputs.size());
  return ran == inputs.size() ? 0 : 1;
}
