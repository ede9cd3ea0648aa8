// What the FFmpeg readers share: error codes as text, and FFmpeg's own log kept quiet.
#pragma once

#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVPacket;

// FFmpeg's description of an error code.
std::string ZRFFmpegErrorText(int code);
// Failures are reported through the engine's log; FFmpeg's own lines would only repeat them on stderr. Call before
// opening a file; once per process is enough, more is harmless.
void ZRFFmpegQuietLog();
// Reads the next packet of `format` and sends it to `codec` when it belongs to `stream`. At the end of the file (or
// where it is cut short) the decoder is told so, to give up what it holds, and `*inputDone` is set. `*badPackets`
// counts the packets the decoder refused in a row; false, with FFmpeg's text in `*error`, once there are 64: the
// stream is too damaged to go on.
bool ZRFFmpegFeedNextPacket(AVFormatContext* format, AVCodecContext* codec, AVPacket* packet, int stream,
                            bool* inputDone, int* badPackets, std::string* error);
