// libcurl, loaded when the player first makes a request or reads a URL (see ZRSharedLibraries.h): with the
// libraries it needs in turn it would add some 15 ms and 6 MB to every start.
#pragma once

#include <curl/curl.h>

#include <string>

#include "ZRSharedLibraries.h"

// Every libcurl function the player calls.
#define ZR_CURL_FUNCTIONS(X)                                                                                      \
  X(curl_easy_cleanup) X(curl_easy_escape) X(curl_easy_getinfo) X(curl_easy_init) X(curl_easy_setopt) X(curl_free) \
  X(curl_global_init) X(curl_multi_add_handle) X(curl_multi_cleanup) X(curl_multi_info_read) X(curl_multi_init)  \
  X(curl_multi_perform) X(curl_multi_poll) X(curl_multi_remove_handle) X(curl_multi_wakeup) X(curl_slist_append) \
  X(curl_slist_free_all) X(curl_url) X(curl_url_cleanup) X(curl_url_get) X(curl_url_set)

namespace zrplatform {

struct CurlFunctions {
  ZR_CURL_FUNCTIONS(ZR_LIBRARY_FUNCTION_POINTER)
};

// Loads libcurl and sets it up the first time (from any thread); false, with the reason in `*error`, when it
// cannot be loaded. Every later call gives the same answer.
bool curlLoad(std::string* error);
// libcurl's functions; only after curlLoad has returned true.
const CurlFunctions& curl();

}  // namespace zrplatform
