#include "ZRZestrelNetworkDataParser.h"

#include <yajl/yajl_parse.h>

#include "ZRLog.h"

namespace zrcrosspromo {

namespace {

// The decoder's state: the feed being built and the containers open around the current value.
struct Decoder {
  struct Frame {
    bool isArray = false;
    std::string name;  // a map's latest member name, or the name of the list an array fills
  };
  ZRFeed feed;
  std::vector<Frame> open;

  // The list of the innermost array open around the current value, or null when there is none.
  std::vector<ZRFeedEntry>* enclosingList() {
    for (auto frame = open.rbegin(); frame != open.rend(); ++frame) {
      if (!frame->isArray) continue;
      auto& value = feed[frame->name];
      if (!std::holds_alternative<std::vector<ZRFeedEntry>>(value)) value = std::vector<ZRFeedEntry>{};
      return &std::get<std::vector<ZRFeedEntry>>(value);
    }
    return nullptr;
  }
  // The member name of the value starting now; null when the value has none (top level or inside an array).
  const std::string* memberName() const {
    return !open.empty() && !open.back().isArray ? &open.back().name : nullptr;
  }

  bool scalar(const unsigned char* text, size_t length) {
    const std::string* name = memberName();
    if (!name) return false;
    std::string value(reinterpret_cast<const char*>(text), length);
    if (auto* list = enclosingList()) {
      if (list->empty()) return false;
      list->back()[*name] = std::move(value);
    } else {
      feed[*name] = std::move(value);
    }
    return true;
  }
  bool startMap() {
    if (auto* list = enclosingList()) list->emplace_back();
    open.push_back({false, {}});
    return true;
  }
  bool key(const unsigned char* text, size_t length) {
    if (length == 0) return false;
    open.back().name.assign(reinterpret_cast<const char*>(text), length);
    return true;
  }
  bool startArray() {
    const std::string* name = memberName();
    if (!name) return false;
    std::string list = *name;
    feed[list] = std::vector<ZRFeedEntry>{};
    open.push_back({true, std::move(list)});
    return true;
  }
  bool close() {
    open.pop_back();
    return true;
  }
};

Decoder& decoder(void* context) { return *static_cast<Decoder*>(context); }

const yajl_callbacks kCallbacks = {
    [](void*) { return 1; },                  // null: left out
    [](void*, int) { return 1; },             // true and false: left out
    nullptr,                                  // integers and doubles come as numbers, with their text
    nullptr,
    [](void* c, const char* text, size_t length) {
      return static_cast<int>(decoder(c).scalar(reinterpret_cast<const unsigned char*>(text), length));
    },
    [](void* c, const unsigned char* text, size_t length) { return static_cast<int>(decoder(c).scalar(text, length)); },
    [](void* c) { return static_cast<int>(decoder(c).startMap()); },
    [](void* c, const unsigned char* text, size_t length) { return static_cast<int>(decoder(c).key(text, length)); },
    [](void* c) { return static_cast<int>(decoder(c).close()); },
    [](void* c) { return static_cast<int>(decoder(c).startArray()); },
    [](void* c) { return static_cast<int>(decoder(c).close()); },
};

}  // namespace

std::optional<ZRFeed> ZRZestrelNetworkDataParser::decodeResponse(const std::string& body) const {
  Decoder state;
  yajl_handle handle = yajl_alloc(&kCallbacks, nullptr, &state);
  bool parsed = false;
  if (handle) {
    yajl_config(handle, yajl_allow_comments, 1);
    parsed = yajl_parse(handle, reinterpret_cast<const unsigned char*>(body.data()), body.size()) == yajl_status_ok &&
             yajl_complete_parse(handle) == yajl_status_ok;
    yajl_free(handle);
  }
  if (!parsed) {
    LOGI("ad data parse failed");
    return std::nullopt;
  }
  LOGI("ad data parse success!");
  return std::move(state.feed);
}

}  // namespace zrcrosspromo
