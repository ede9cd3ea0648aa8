// Libraries the player loads when a feature first needs them rather than when it starts. Binding a library and
// the dozens it needs in turn costs time and memory before the first frame, and a run that never plays music,
// sends a request or opens a window should not pay for it.
//
// A lazily loaded library is a struct of function pointers typed by the library's own declarations:
//
//   #define ZR_THING_FUNCTIONS(X) X(thing_open) X(thing_close)
//   struct ThingFunctions { ZR_THING_FUNCTIONS(ZR_LIBRARY_FUNCTION_POINTER) };
//   const char* findThingFunctions(const zrplatform::SharedLibraries& libraries, ThingFunctions* functions) {
//     ZR_THING_FUNCTIONS(ZR_FIND_LIBRARY_FUNCTION)
//     return nullptr;
//   }
//   ... zrplatform::loadLibrary("Thing", {"libthing.so.1"}, findThingFunctions) ...
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace zrplatform {

// Shared libraries opened together. They are never closed: objects they made may outlive every user.
class SharedLibraries {
 public:
  // Opens each name in order (put a library after those it needs); false with the loader's reason.
  bool open(std::initializer_list<const char*> sonames, std::string* error);
  // The address of `name` in the first of the libraries that has it; nullptr when none has.
  void* symbol(const char* name) const;

  template <typename Function>
  bool find(const char* name, Function* function) const {
    *function = reinterpret_cast<Function>(symbol(name));
    return *function != nullptr;
  }

 private:
  std::vector<void*> m_handles;
};

// Writes the reason a library could not be loaded to stderr.
void reportUnloadable(const std::string& reason);

// A library's functions, or why they could not be loaded.
template <typename Functions>
struct LoadedLibrary {
  Functions functions;
  std::string error;  // empty when every function was found

  bool loaded() const { return error.empty(); }
  // The same, with the reason in `*why` when it is false.
  bool loaded(std::string* why) const {
    if (!loaded() && why) *why = error;
    return loaded();
  }
};

// Opens `sonames` and finds `Functions` through `findAll`, which answers the name of the first function missing
// or nullptr. `what` names the library in the reason given when it cannot be loaded, which also goes to stderr:
// the feature that needed it may only fail quietly.
template <typename Functions>
LoadedLibrary<Functions> loadLibrary(const char* what, std::initializer_list<const char*> sonames,
                                     const char* (*findAll)(const SharedLibraries&, Functions*)) {
  LoadedLibrary<Functions> loaded;
  SharedLibraries libraries;
  std::string reason;
  if (!libraries.open(sonames, &reason)) {
    loaded.error = std::string(what) + " cannot be loaded: " + reason;
  } else if (const char* missing = findAll(libraries, &loaded.functions)) {
    loaded.error = std::string(what) + " cannot be loaded: it has no " + missing;
  }
  if (!loaded.loaded()) reportUnloadable(loaded.error);
  return loaded;
}

}  // namespace zrplatform

// A member of a functions struct: a pointer typed as the library declares `name`.
#define ZR_LIBRARY_FUNCTION_POINTER(name) decltype(&::name) name = nullptr;
// A step of a `findAll` function, whose parameters are named `libraries` and `functions`.
#define ZR_FIND_LIBRARY_FUNCTION(name) \
  if (!libraries.find(#name, &functions->name)) return #name;
