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

bool sdlLoad(std::string* error) {
  const auto& library = loadedOnce();
  if (!library.loaded() && error) *error = library.error;
  return library.loaded();
}

const SDLFunctions& sdl() { return loadedOnce().functions; }

}  // namespace zrshell
