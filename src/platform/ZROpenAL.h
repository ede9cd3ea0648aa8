// The process-wide OpenAL device and context (openal-soft), opened on first use and closed as the process exits.
#pragma once

#include <AL/alc.h>

namespace zrplatform {

// Opens the default device and makes its context current the first time; null when no device can be opened
// (tests run with ALSOFT_DRIVERS=null, which always opens).
ALCcontext* openALContext();
ALCdevice* openALDevice();
// Starts that opening on a thread of its own and returns at once: making the context clears the mixer's 8 MB,
// which a game's start would otherwise wait for. The first use waits for it to finish.
void openOpenALSoon();

// Suspends or resumes the context and pauses or resumes the device, around audio interruptions.
void suspendOpenAL();
void resumeOpenAL();

// Reports the pending OpenAL error, if any, as "OpenAL error %d in call to %s" on standard error; true when
// there was one.
bool checkOpenALError(const char* call);

}  // namespace zrplatform
