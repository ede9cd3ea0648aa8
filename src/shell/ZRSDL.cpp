/*
 * Loads SDL at most once per process through a function-local static, whose initialisation C++
 * serialises across threads; sdlLoad reports that one attempt and sdl() returns its table.
 */
#include "ZRSDL.h"

namespace zrshell {

namespace {

const char* findSDLFunctions(const zrplatform::SharedLibraries& libraries, SDLFunctions* functions) {
  ZR_SDL_FUNCTIONS(ZR_FIND_LIBRARY_FUNCTION)
  return nullptr;
}

const zrplatform::LoadedLibrary<SDLFunctions>& loadedOnce() {
  static const auto loaded = zrplatform::loadLibrary("SDL", {"libSDL2-2.0.so.0"}, findSDLFunctions);
  return loaded;
}

}  // namespace

bool sdlLoad(std::string* error) { return loadedOnce().loaded(error); }

const SDLFunctions& sdl() { return loadedOnce().functions; }

}  // namespace zrshell
