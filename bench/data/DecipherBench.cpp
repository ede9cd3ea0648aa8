// Deciphering a 64 MiB game file: ZRCrypto::decrypt (allocation included) and the bare Twofish ECB calls, next
// to libgcrypt's Twofish-256 in ECB mode on the same buffer and key. Goal: decrypt at 0.8x libgcrypt or better.
#include <benchmark/benchmark.h>
#include <gcrypt.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ZRCrypto.h"
#include "ZRTwofish.h"

namespace {

// 64 MiB is a whole number of 16-byte Twofish blocks, which ECB decryption of the whole buffer
// needs.
constexpr size_t kLength = size_t(64) << 20;

struct Input {
  std::vector<uint8_t> key = std::vector<uint8_t>(32);
  std::vector<uint8_t> data = std::vector<uint8_t>(kLength);
  std::vector<uint8_t> out = std::vector<uint8_t>(kLength);
  // A fixed-seed generator fills the key and ciphertext, so every run deciphers the same bytes.
  // Each 64-bit draw fills 8 bytes, which works because kLength is a multiple of 8.
  Input() {
    std::mt19937_64 generator(2024);
    for (auto& b : key) b = uint8_t(generator());
    for (size_t i = 0; i < kLength; i += 8) {
      uint64_t word = generator();
      memcpy(&data[i], &word, 8);
    }
  }
};

Input& input() {
  // Built on first use. sameResults calls it before any timing, so filling the 128 MiB of buffers
  // never falls inside a timed loop.
  static Input instance;
  return instance;
}

struct Gcrypt {
  gcry_cipher_hd_t handle = nullptr;
  Gcrypt() {
    // libgcrypt must be version-checked and marked initialised before a cipher is opened. Without
    // Twofish or the 32-byte key the program exits rather than compare against nothing.
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    if (gcry_cipher_open(&handle, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_ECB, 0) ||
        gcry_cipher_setkey(handle, input().key.data(), input().key.size())) {
      fprintf(stderr, "libgcrypt has no Twofish-256 ECB\n");
      exit(1);
    }
  }
  ~Gcrypt() { gcry_cipher_close(handle); }
};

Gcrypt& gcrypt() {
  static Gcrypt instance;
  return instance;
}

void BM_ZRCryptoDecrypt(benchmark::State& state) {
  for (auto _ : state) {
    // Each iteration times the whole call, including the allocation of the plaintext and the free
    // that follows it.
    uint8_t* plain = ZRCrypto::decrypt(input().data.data(), kLength, input().key.data());
    benchmark::DoNotOptimize(plain);
    free(plain);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kLength));
}

void BM_TwofishBlockDecrypt(benchmark::State& state) {
  namespace tf = zr::twofish;
  tf::keyInstance key;
  tf::cipherInstance cipher;
  // makeKey gets no key material here. The key words are filled in directly below, and reKey is
  // called after them.
  tf::makeKey(&key, tf::DIR_DECRYPT, 256, nullptr);
  tf::cipherInit(&cipher, tf::MODE_ECB, nullptr);
  for (int i = 0; i < 8; ++i) memcpy(&key.key32[i], &input().key[4 * i], 4);  // little-endian host
  tf::reKey(&key);
  for (auto _ : state) {
    // The length is given in bits: 64 MiB × 8 = 536870912, which still fits an int.
    int bits = tf::blockDecrypt(&cipher, &key, input().data.data(), int(kLength * 8), input().out.data());
    benchmark::DoNotOptimize(bits);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kLength));
}

void BM_LibgcryptTwofishEcbDecrypt(benchmark::State& state) {
  for (auto _ : state) {
    // Decrypts into the shared out buffer. The error code is kept alive but not checked inside the
    // timed loop.
    gcry_error_t error =
        gcry_cipher_decrypt(gcrypt().handle, input().out.data(), kLength, input().data.data(), kLength);
    benchmark::DoNotOptimize(error);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * kLength));
}

// Both sides must produce the same plaintext, or the figures compare different work.
bool sameResults() {
  uint8_t* ours = ZRCrypto::decrypt(input().data.data(), kLength, input().key.data());
  gcry_cipher_decrypt(gcrypt().handle, input().out.data(), kLength, input().data.data(), kLength);
  // A null result from decrypt counts as a mismatch.
  bool same = ours && memcmp(ours, input().out.data(), kLength) == 0;
  free(ours);
  return same;
}

// Keeps each benchmark's bytes per second so the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      auto found = run.counters.find("bytes_per_second");
      // Only plain iteration runs are kept, and a later run of the same function replaces an
      // earlier one.
      if (found != run.counters.end() && run.run_type == Run::RT_Iteration)
        m_rates[run.run_name.function_name] = found->second.value;
    }
  }
  void printRatio(const std::string& ours, const std::string& peer, double goal) const {
    auto a = m_rates.find(ours), b = m_rates.find(peer);
    if (a == m_rates.end() || b == m_rates.end() || b->second <= 0) return;
    // Above 1 means ours is faster: 900 MiB/s against 1000 gives 0.90x, which meets a goal of 0.8.
    // A missing figure or a zero peer rate prints nothing.
    double ratio = a->second / b->second;
    printf("%s: %.0f MiB/s, %s: %.0f MiB/s, ratio %.2fx (goal %.1fx or better: %s)\n", ours.c_str(),
           a->second / (1 << 20), peer.c_str(), b->second / (1 << 20), ratio, goal, ratio >= goal ? "met" : "NOT met");
  }

 private:
  std::map<std::string, double> m_rates;
};

}  // namespace

// Each benchmark keeps timing iterations for at least 2 seconds and reports in milliseconds.
BENCHMARK(BM_ZRCryptoDecrypt)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TwofishBlockDecrypt)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibgcryptTwofishEcbDecrypt)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Runs before any timing, so a disagreement exits with 1 and prints no table.
  if (!sameResults()) {
    fprintf(stderr, "ZRCrypto::decrypt and libgcrypt disagree on the same ciphertext and key\n");
    return 1;
  }
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("BM_ZRCryptoDecrypt", "BM_LibgcryptTwofishEcbDecrypt", 0.8);
  reporter.printRatio("BM_TwofishBlockDecrypt", "BM_LibgcryptTwofishEcbDecrypt", 0.8);
  benchmark::Shutdown();
  return 0;
}
