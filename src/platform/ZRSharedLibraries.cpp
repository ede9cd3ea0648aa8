#include "ZRSharedLibraries.h"

#include <dlfcn.h>

#include <cstdio>

namespace zrplatform {

bool SharedLibraries::open(std::initializer_list<const char*> sonames, std::string* error) {
  for (const char* soname : sonames) {
    // Local: the player reaches these only through the pointers it looks up, and nothing else it loads may bind
    // to them by accident.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = dlerror();
      if (error) *error = reason ? reason : soname;
      return false;
    }
    m_handles.push_back(handle);
  }
  return true;
}

void* SharedLibraries::symbol(const char* name) const {
  for (void* handle : m_handles) {
    if (void* address = dlsym(handle, name)) return address;
  }
  return nullptr;
}

void reportUnloadable(const std::string& reason) { fprintf(stderr, "zrplayer: %s\n", reason.c_str()); }

}  // namespace zrplatform
