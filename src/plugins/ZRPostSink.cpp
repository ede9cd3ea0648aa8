/*
 * Keeps each sent post in an outbox folder as a JSON file plus an optional copy of its picture.
 * deliver makes the folder, picks a free file stem and builds the JSON that names the picture
 * copy. It then writes the picture, and after it the JSON, through replaceFile. Any failure is
 * logged through fail and makes deliver return false.
 */
#include "ZRPostSink.h"

#include <jansson.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ZRBundle.h"
#include "ZRClock.h"
#include "ZRFileReplace.h"
#include "ZRLog.h"

namespace zrplugins {

namespace fs = std::filesystem;

namespace {

// Logs the reason and returns false, so each failure in deliver takes one return statement.
bool fail(const std::string& reason) {
  LOGI("Outbox: the post is not kept: %s", reason.c_str());
  return false;
}

// The lowest-numbered free stem "post-<time>-<n>".
std::string freeStem(const std::string& folder) {
  // For example, at wall time T the stems tried are "post-T-1", "post-T-2" and so on; only the
  // .json name is checked, and an error from exists counts as free.
  const std::string base = "post-" + std::to_string(static_cast<long long>(zrplatform::clock::wall())) + "-";
  std::error_code ec;
  for (int n = 1;; ++n) {
    const std::string stem = base + std::to_string(n);
    if (!fs::exists(folder + "/" + stem + ".json", ec)) return stem;
  }
}

// The picture's copy: the post's stem with the picture's extension, or with none when that extension is the post
// file's own (in any case), which would make the copy and the post one file.
std::string pictureCopyName(const std::string& stem, const std::string& picturePath) {
  std::string extension = fs::path(picturePath).extension().string();
  std::string lowered = extension;
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
  // For example, "shot.PNG" gives "<stem>.PNG", but "data.JSON" gives the bare stem, because
  // "<stem>.json" is the post itself.
  return lowered == ".json" ? stem : stem + extension;
}

std::string postJSON(const std::string& text, const std::string& pictureName) {
  std::unique_ptr<json_t, decltype(&json_decref)> root(json_object(), json_decref);
  json_t* textValue = json_stringn(text.data(), text.size());  // null for text that is not UTF-8
  // An empty string signals failure, since a real dump always holds at least the object and a
  // newline.
  if (!textValue) return {};
  json_object_set_new(root.get(), "text", textValue);
  if (!pictureName.empty()) json_object_set_new(root.get(), "picture", json_string(pictureName.c_str()));
  // Uses a two-space indent, keeps keys in insertion order and ends with a newline.
  std::unique_ptr<char, decltype(&free)> dumped(json_dumps(root.get(), JSON_INDENT(2) | JSON_PRESERVE_ORDER), free);
  return dumped ? std::string(dumped.get()) + "\n" : std::string();
}

}  // namespace

std::string ZROutboxPostSink::defaultFolder() {
  return (fs::path(zrplatform::documentsDirectory(zrplatform::mainBundleIdentifier())).parent_path() / "Outbox")
      .string();
}

bool ZROutboxPostSink::deliver(const Post& post) {
  std::error_code ec;
  fs::create_directories(m_folder, ec);
  if (ec) return fail("cannot make " + m_folder + ": " + ec.message());
  const std::string stem = freeStem(m_folder);
  const std::string pictureName = post.picturePath ? pictureCopyName(stem, *post.picturePath) : std::string();
  const std::string json = postJSON(post.text, pictureName);
  if (json.empty()) return fail("the text is not UTF-8");
  std::string error;
  if (post.picturePath) {
    std::ifstream source(*post.picturePath, std::ios::binary);
    std::ostringstream bytes;
    bytes << source.rdbuf();
    // The stream is checked after the copy, so a picture that cannot be opened or read stops the
    // post before anything is written.
    if (!source) return fail("cannot read " + *post.picturePath);
    if (!zrplatform::replaceFile(m_folder + "/" + pictureName, bytes.str(), &error)) return fail(error);
  }
  if (!zrplatform::replaceFile(m_folder + "/" + stem + ".json", json, &error)) return fail(error);
  LOGI("Outbox: post kept as %s/%s.json", m_folder.c_str(), stem.c_str());
  return true;
}

}  // namespace zrplugins
