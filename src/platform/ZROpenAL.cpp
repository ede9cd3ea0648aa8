#define AL_ALEXT_PROTOTYPES 1
#include "ZROpenAL.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdio>

namespace zrplatform {

namespace {

struct OpenALSession {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;

  OpenALSession() {
    device = alcOpenDevice(nullptr);
    if (!device) return;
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
