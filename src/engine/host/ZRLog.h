// The engine's three log functions. Lines go to standard output unless a sink is installed (tests capture here).
#pragma once

extern "C" {
void LOGE(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LOGD(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));
void LOGI(const char* format, ...) __attribute__((format(printf, 1, 2)));
}

// Receives each finished line, newline included. Null restores standard output.
using ZRLogSink = void (*)(const char* line, unsigned long length, void* context);
void ZRSetLogSink(ZRLogSink sink, void* context);
