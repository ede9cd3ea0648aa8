// Twofish-256 in ECB mode over a whole buffer, done in pieces front to back by the thread that reads the result
// and by a few helper threads. A reader can take the output as it becomes ready, parsing the start of a file while
// the rest is still being deciphered.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ZRTwofish.h"

class ZRCipherStream {
 public:
  enum Direction : uint8_t { Decipher = zr::twofish::DIR_DECRYPT, Encipher = zr::twofish::DIR_ENCRYPT };

  // Inputs below this size get no helper threads: starting them would cost more than they save.
  static constexpr size_t kHelpedBytes = size_t(1) << 20;

  // Starts on `length` bytes at `data` (which must outlive the stream) under the 32-byte key. Helpers are started
  // for large inputs only. When the input is not whole 16-byte blocks, the cipher cannot be set up or there is no
  // memory, a log line says so and ok() is false.
  ZRCipherStream(const void* data, size_t length, const uint8_t* key, Direction direction);
  // Stops the helpers after the pieces they are working on.
  ~ZRCipherStream();
  ZRCipherStream(const ZRCipherStream&) = delete;
  ZRCipherStream& operator=(const ZRCipherStream&) = delete;

  bool ok() const { return m_output != nullptr; }
  size_t length() const { return m_length; }
  // length + 1 bytes: the result, then a zero byte. Only the bytes waitFor has vouched for are ready.
  const uint8_t* output() const { return m_output.get(); }

  // Returns once the first `bytes` bytes (at most the length) are ready, working on pieces meanwhile rather than
  // wait for a helper; false, with a log line, when the cipher failed on a piece.
  bool waitFor(size_t bytes);
  // How many bytes from the start are ready now, without waiting or working on a piece.
  size_t readyLength();
  // The whole result, which the caller frees with free(); null when it failed.
  uint8_t* release();

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const;
  };
  enum PieceState : uint8_t { Pending, Done, Failed };

  void helpUntilClaimed();
  bool claimAndRun();
  void run(size_t piece);

  const uint8_t* m_input;
  size_t m_length;
  Direction m_direction;
  std::unique_ptr<zr::twofish::keyInstance> m_schedule;
  zr::twofish::cipherInstance m_cipher;
  std::unique_ptr<uint8_t, FreeDeleter> m_output;
  size_t m_pieces = 0;
  std::unique_ptr<std::atomic<uint8_t>[]> m_states;
  std::atomic<size_t> m_next{0};  // the next piece nobody has taken
  std::atomic<bool> m_stopping{false};
  size_t m_readyPieces = 0;  // pieces [0, m_readyPieces) are known to be done
  std::mutex m_mutex;
  std::condition_variable m_pieceDone;
  bool m_helped = false;  // whether helpers were started, so finished pieces are announced
  std::vector<std::thread> m_helpers;
};
