// What the FFmpeg readers share: FFmpeg's libraries loaded on first use, error codes as text, FFmpeg's own log
// kept quiet, and the packet feed.
//
// FFmpeg and the libraries it needs (some fifty) are loaded when the first file needs them, not when the player
// starts (binding them costs about 50 ms); their functions are called through `ZRFFmpeg()`.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

#include "ZRSharedLibraries.h"

// Every FFmpeg function the readers call.
#define ZR_FFMPEG_FUNCTIONS(X)                                                                                    \
  X(av_channel_layout_copy) X(av_channel_layout_default) X(av_channel_layout_uninit) X(av_dict_free)              \
  X(av_dict_set_int) X(av_find_best_stream) X(av_find_input_format) X(av_frame_alloc) X(av_frame_free)            \
  X(av_frame_get_buffer) X(av_frame_unref) X(av_guess_frame_rate) X(av_image_copy_plane) X(av_log_set_level)      \
  X(av_packet_alloc) X(av_packet_free) X(av_packet_unref) X(av_read_frame) X(av_strerror) X(avcodec_alloc_context3) \
  X(avcodec_find_decoder) X(avcodec_free_context) X(avcodec_open2) X(avcodec_parameters_to_context)               \
  X(avcodec_receive_frame) X(avcodec_send_packet) X(avformat_close_input) X(avformat_find_stream_info)            \
  X(avformat_open_input) X(sws_freeContext) X(sws_getCachedContext) X(sws_scale) X(swr_alloc_set_opts2)           \
  X(swr_convert) X(swr_free) X(swr_get_out_samples) X(swr_init) X(swr_set_matrix)

struct ZRFFmpegFunctions {
  ZR_FFMPEG_FUNCTIONS(ZR_LIBRARY_FUNCTION_POINTER)
};

// Loads FFmpeg's libraries the first time (from any thread) and quiets FFmpeg's log: failures are reported
// through the engine's log, FFmpeg's own lines would only repeat them on stderr. False, with the loader's reason
// in `*error`, when they cannot be loaded; every later call gives the same answer.
bool ZRFFmpegLoad(std::string* error);
// FFmpeg's functions; only after ZRFFmpegLoad has returned true.
const ZRFFmpegFunctions& ZRFFmpeg();

// FFmpeg's description of an error code.
std::string ZRFFmpegErrorText(int code);
// Reads the next packet of `format` and sends it to `codec` when it belongs to `stream`. At the end of the file (or
// where it is cut short) the decoder is told so, to give up what it holds, and `*inputDone` is set. `*badPackets`
// counts the packets the decoder refused in a row; false, with FFmpeg's text in `*error`, once there are 64: the
// stream is too damaged to go on.
bool ZRFFmpegFeedNextPacket(AVFormatContext* format, AVCodecContext* codec, AVPacket* packet, int stream,
                            bool* inputDone, int* badPackets, std::string* error);
