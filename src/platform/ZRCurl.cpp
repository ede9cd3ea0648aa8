#include "ZRCurl.h"

namespace zrplatform {

namespace {

const char* findCurlFunctions(const SharedLibraries& libraries, CurlFunctions* functions) {
  ZR_CURL_FUNCTIONS(ZR_FIND_LIBRARY_FUNCTION)
  return nullptr;
}

const LoadedLibrary<CurlFunctions>& loadedOnce() {
  static const LoadedLibrary<CurlFunctions> loaded = [] {
    auto library = loadLibrary("libcurl", {"libcurl.so.4"}, findCurlFunctions);
    // Once per process, before any other call and on one thread: the static's guard gives both.
    if (library.loaded()) library.functions.curl_global_init(CURL_GLOBAL_DEFAULT);
    return library;
  }();
  return loaded;
}

}  // namespace

bool curlLoad(std::string* error) { return loadedOnce().loaded(error); }

const CurlFunctions& curl() { return loadedOnce().functions; }

}  // namespace zrplatform
