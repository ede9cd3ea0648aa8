// What the FFmpeg readers share: error codes as text, and FFmpeg's own log kept quiet.
#pragma once

#include <string>

// FFmpeg's description of an error code.
std::string ZRFFmpegErrorText(int code);
// Failures are reported through the engine's log; FFmpeg's own lines would only repeat them on stderr. Call before
// opening a file; once per process is enough, more is harmless.
void ZRFFmpegQuietLog();
