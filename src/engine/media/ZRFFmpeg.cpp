#include "ZRFFmpeg.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace {

// Corrupt packets are skipped; this many in a row end decoding.
constexpr int kMaxBadPacketsInARow = 64;

}  // namespace

std::string ZRFFmpegErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

void ZRFFmpegQuietLog() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

bool ZRFFmpegFeedNextPacket(AVFormatContext* format, AVCodecContext* codec, AVPacket* packet, int stream,
                            bool* inputDone, int* badPackets, std::string* error) {
  if (av_read_frame(format, packet) < 0) {
    // The end of the file, or a file cut short: either way the decoder is drained of what it holds.
    *inputDone = true;
    avcodec_send_packet(codec, nullptr);
    return true;
  }
  bool usable = true;
  if (packet->stream_index == stream) {
    int status = avcodec_send_packet(codec, packet);
    *badPackets = status < 0 && status != AVERROR(EAGAIN) ? *badPackets + 1 : 0;
    if (*badPackets >= kMaxBadPacketsInARow) {
      *error = ZRFFmpegErrorText(status);
      usable = false;
    }
  }
  av_packet_unref(packet);
  return usable;
}
