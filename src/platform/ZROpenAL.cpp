#define AL_ALEXT_PROTOTYPES 1
#include "ZROpenAL.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <alsa/asoundlib.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace zrplatform {

namespace {

void ignoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the sound libraries print a dozen lines of their own; the player says it in one.
void quietSoundLibraries() {
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  // The sound library loads the same ALSA library, whose messages all go through this one handler.
  snd_lib_error_set_handler(ignoreAlsaMessage);
}

struct OpenALSession {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;

  OpenALSession() {
    quietSoundLibraries();
    device = alcOpenDevice(nullptr);
    if (!device) {
      fprintf(stderr, "No sound device could be opened: the game plays without sound.\n");
      return;
    }
    context = alcCreateContext(device, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
      fprintf(stderr, "OpenAL context error %d in call to %s\n", alcGetError(device), "alcCreateContext");
    }
  }

  // Runs as the process exits, after the games have shut down; a device left open makes the library complain.
  ~OpenALSession() {
    if (!device) return;
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
  }
  OpenALSession(const OpenALSession&) = delete;
  OpenALSession& operator=(const OpenALSession&) = delete;
};

OpenALSession& session() {
  static OpenALSession instance;  // lives for the process, as the device and context must; closed at exit
  return instance;
}

}  // namespace

ALCcontext* openALContext() { return session().context; }

ALCdevice* openALDevice() { return session().device; }

void openOpenALSoon() {
  quietSoundLibraries();  // here: setenv must not race the other thread's getenv
  // The session's guard makes any other first use wait for this one.
  std::thread([] { session(); }).detach();
}

void suspendOpenAL() {
  auto& s = session();
  if (!s.context) return;
  alcSuspendContext(s.context);
  alcMakeContextCurrent(nullptr);
  if (alcIsExtensionPresent(s.device, "ALC_SOFT_pause_device")) alcDevicePauseSOFT(s.device);
}

void resumeOpenAL() {
  auto& s = session();
  if (!s.context) return;
  if (alcIsExtensionPresent(s.device, "ALC_SOFT_pause_device")) alcDeviceResumeSOFT(s.device);
  alcMakeContextCurrent(s.context);
  alcProcessContext(s.context);
}

bool checkOpenALError(const char* call) {
  ALenum error = alGetError();
  if (error == AL_NO_ERROR) return false;
  fprintf(stderr, "OpenAL error %d in call to %s", error, call);
  return true;
}

}  // namespace zrplatform
