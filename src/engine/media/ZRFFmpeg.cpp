#include "ZRFFmpeg.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

namespace {

// Corrupt packets are skipped; this many in a row end decoding.
constexpr int kMaxBadPacketsInARow = 64;

const char* findFFmpegFunctions(const zrplatform::SharedLibraries& libraries, ZRFFmpegFunctions* functions) {
  ZR_FFMPEG_FUNCTIONS(ZR_FIND_LIBRARY_FUNCTION)
  return nullptr;
}

const zrplatform::LoadedLibrary<ZRFFmpegFunctions>& loadedOnce() {
  static const zrplatform::LoadedLibrary<ZRFFmpegFunctions> loaded = [] {
    // By the major versions the player was built against, each library after those it needs.
    auto ffmpeg = zrplatform::loadLibrary("FFmpeg",
                                          {"libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                                           "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
                                           "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                                           "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                                           "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR)},
                                          findFFmpegFunctions);
    if (ffmpeg.loaded()) ffmpeg.functions.av_log_set_level(AV_LOG_QUIET);
    return ffmpeg;
  }();
  return loaded;
}

}  // namespace

bool ZRFFmpegLoad(std::string* error) { return loadedOnce().loaded(error); }

const ZRFFmpegFunctions& ZRFFmpeg() { return loadedOnce().functions; }

std::string ZRFFmpegErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  ZRFFmpeg().av_strerror(code, text, sizeof text);
  return text;
}

bool ZRFFmpegFeedNextPacket(AVFormatContext* format, AVCodecContext* codec, AVPacket* packet, int stream,
                            bool* inputDone, int* badPackets, std::string* error) {
  const ZRFFmpegFunctions& ff = ZRFFmpeg();
  if (ff.av_read_frame(format, packet) < 0) {
    // The end of the file, or a file cut short: either way the decoder is drained of what it holds.
    *inputDone = true;
    ff.avcodec_send_packet(codec, nullptr);
    return true;
  }
  bool usable = true;
  if (packet->stream_index == stream) {
    int status = ff.avcodec_send_packet(codec, packet);
    *badPackets = status < 0 && status != AVERROR(EAGAIN) ? *badPackets + 1 : 0;
    if (*badPackets >= kMaxBadPacketsInARow) {
      *error = ZRFFmpegErrorText(status);
      usable = false;
    }
  }
  ff.av_packet_unref(packet);
  return usable;
}
