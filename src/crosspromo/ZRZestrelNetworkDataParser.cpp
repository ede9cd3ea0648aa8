#include "ZRZestrelNetworkDataParser.h"

#include <yajl/yajl_parse.h>

#include "ZRLog.h"

namespace zrcrosspromo {

namespace {

constexpr size_t kNoList = static_cast<size_t>(-1);

// The decoder's state: the feed being built and the containers open around the current value.
struct Decoder {
  using Parser = ZRZestrelNetworkDataParser;
  struct Frame {
    bool isArray = false;
    std::string name;     // a map's latest member name, or the name of the list an array fills
    size_t list = kNoList;  // the innermost array frame open around this one's values, this one included
    bool full = false;      // an array's list holds its most entries and an object began after them
  };
  ZRFeed feed;
  std::vector<Frame> open;

  // The innermost array frame open around the current value, or null when there is none.
  Frame* listFrame() { return open.empty() || open.back().list == kNoList ? nullptr : &open[open.back().list]; }
  // The list of the innermost array open around the current value, or null when there is none.
  std::vector<ZRFeedEntry>* enclosingList() {
    Frame* frame = listFrame();
    if (!frame) return nullptr;
    auto& value = feed[frame->name];
    if (!std::holds_alternative<std::vector<ZRFeedEntry>>(value)) value = std::vector<ZRFeedEntry>{};
    return &std::get<std::vector<ZRFeedEntry>>(value);
  }
  // Opens a container; false past the deepest nesting.
  bool push(bool isArray, std::string name) {
    if (open.size() >= Parser::kMaxDepth) return false;
    const size_t list = isArray ? open.size() : open.empty() ? kNoList : open.back().list;
    open.push_back({isArray, std::move(name), list});
    return true;
  }
  // The member name of the value starting now; null when the value has none (top level or inside an array).
  const std::string* memberName() const {
    return !open.empty() && !open.back().isArray ? &open.back().name : nullptr;
  }

  bool scalar(const unsigned char* text, size_t length) {
    const std::string* name = memberName();
    if (!name) return false;
    if (Frame* frame = listFrame(); frame && frame->full) return true;  // a value of an entry left out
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
    if (auto* list = enclosingList()) {
      if (list->size() < Parser::kMaxListEntries) list->emplace_back();
      else listFrame()->full = true;
    }
    return push(false, {});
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
    return push(true, std::move(list));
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
  const bool tooLarge = body.size() > kMaxFeedBytes;
  if (tooLarge) LOGI("Zestrel Network: the feed is over %zu bytes; it is not read", kMaxFeedBytes);
  yajl_handle handle = tooLarge ? nullptr : yajl_alloc(&kCallbacks, nullptr, &state);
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
