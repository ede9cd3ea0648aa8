#include "ZRCipherStream.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "ZRBytes.h"
#include "ZRCrypto.h"
#include "ZRLog.h"
#include "ZRParallel.h"

namespace tf = zr::twofish;

namespace {

// Pieces are taken one at a time by whichever thread is free, so a helper that the system leaves waiting holds up
// little work; each is far below the cipher's limit of 2^31 bits a call.
constexpr size_t kPieceBytes = size_t(128) << 10;

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHugeThreshold = size_t(16) << 20;

// A buffer freed with free(). Large ones are aligned to and backed by huge pages where the system allows it:
// touching fresh small pages can cost more than deciphering into them.
uint8_t* allocateResult(size_t size) {
  if (size < kHugeThreshold) return static_cast<uint8_t*>(malloc(size));
  size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
  void* buffer = aligned_alloc(kHugePage, rounded);
  if (buffer) madvise(buffer, rounded, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(buffer);
}

// Twofish-256 in ECB mode under the 32 key bytes, loaded as eight little-endian words.
bool setUpCipher(const uint8_t* key, uint8_t direction, tf::keyInstance* schedule, tf::cipherInstance* cipher) {
  if (tf::makeKey(schedule, direction, 256, nullptr) != 1 || tf::cipherInit(cipher, tf::MODE_ECB, nullptr) != 1)
    return false;
  for (size_t i = 0; i < 8; ++i) schedule->key32[i] = zr::bytes::loadLE32(key + 4 * i);
  return tf::reKey(schedule) == 1;
}

}  // namespace

void ZRCipherStream::FreeDeleter::operator()(uint8_t* p) const { free(p); }

ZRCipherStream::ZRCipherStream(const void* data, size_t length, const uint8_t* key, Direction direction)
    : m_input(static_cast<const uint8_t*>(data)), m_length(length), m_direction(direction) {
  const char* verb = direction == Decipher ? "decipher" : "encipher";
  if (!key || (length > 0 && !data)) {
    LOGE("ZRCrypto", "cannot %s: no %s given", verb, key ? "data" : "key");
    return;
  }
  if (length % ZRCrypto::kBlockLength) {
    LOGE("ZRCrypto", "cannot %s %zu bytes: not a whole number of 16-byte blocks", verb, length);
    return;
  }
  m_schedule = std::make_unique<tf::keyInstance>();  // its S-box tables take 4 KiB: kept off the stack
  if (!setUpCipher(key, direction, m_schedule.get(), &m_cipher)) {
    LOGE("ZRCrypto", "cannot %s: the cipher could not be set up", verb);
    return;
  }
  m_pieces = (length + kPieceBytes - 1) / kPieceBytes;
  m_states.reset(new (std::nothrow) std::atomic<uint8_t>[m_pieces]);
  m_output.reset(m_states ? allocateResult(length + 1) : nullptr);
  if (!m_output) {
    LOGE("ZRCrypto", "cannot %s %zu bytes: out of memory", verb, length);
    return;
  }
  m_output.get()[length] = 0;
  for (size_t i = 0; i < m_pieces; ++i) m_states[i].store(Pending, std::memory_order_relaxed);
  if (length < kHelpedBytes) return;
  m_helped = true;  // before any helper runs: they read it
  try {
    for (unsigned i = 1; i < zr::parallelThreads() && i < m_pieces; ++i) {
      m_helpers.emplace_back([this] { helpUntilClaimed(); });
    }
  } catch (const std::exception&) {
    // Fewer helpers (no thread or no memory for one): the reader does the pieces nobody takes.
  }
}

ZRCipherStream::~ZRCipherStream() {
  m_stopping = true;
  for (std::thread& helper : m_helpers) helper.join();
}

void ZRCipherStream::helpUntilClaimed() {
  while (!m_stopping.load(std::memory_order_relaxed) && claimAndRun()) {
  }
}

bool ZRCipherStream::claimAndRun() {
  size_t piece = m_next.fetch_add(1);
  if (piece >= m_pieces) return false;
  run(piece);
  return true;
}

void ZRCipherStream::run(size_t piece) {
  size_t offset = piece * kPieceBytes;
  size_t size = std::min(kPieceBytes, m_length - offset);
  tf::cipherInstance cipher = m_cipher;  // each piece its own: the instance is not shared between threads
  auto block = m_direction == Decipher ? tf::blockDecrypt : tf::blockEncrypt;
  int bits = block(&cipher, m_schedule.get(), m_input + offset, int(size * 8), m_output.get() + offset);
  m_states[piece].store(size_t(bits) == size * 8 ? Done : Failed, std::memory_order_release);
  if (m_helped) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pieceDone.notify_all();
  }
}

bool ZRCipherStream::waitFor(size_t bytes) {
  if (!ok()) return false;
  size_t needed = (std::min(bytes, m_length) + kPieceBytes - 1) / kPieceBytes;
  for (; m_readyPieces < needed; ++m_readyPieces) {
    std::atomic<uint8_t>& state = m_states[m_readyPieces];
    while (state.load(std::memory_order_acquire) == Pending) {
      if (claimAndRun()) continue;
      std::unique_lock<std::mutex> lock(m_mutex);
      m_pieceDone.wait(lock, [&] { return state.load(std::memory_order_acquire) != Pending; });
    }
    if (state.load(std::memory_order_relaxed) == Failed) {
      LOGE("ZRCrypto", "cannot %s %zu bytes: the cipher stopped early", m_direction == Decipher ? "decipher" : "encipher",
           m_length);
      return false;
    }
  }
  return true;
}

size_t ZRCipherStream::readyLength() {
  if (!ok()) return 0;
  while (m_readyPieces < m_pieces && m_states[m_readyPieces].load(std::memory_order_acquire) == Done) ++m_readyPieces;
  return std::min(m_readyPieces * kPieceBytes, m_length);
}

uint8_t* ZRCipherStream::release() { return waitFor(m_length) ? m_output.release() : nullptr; }
