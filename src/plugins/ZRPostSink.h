// Where a sent post goes. The player's own sink is an outbox folder: each post becomes one JSON file,
// {"text": "...", "picture": "NAME.png"} ("picture" only when one goes with it), with a copy of the picture beside
// it. Both are written whole (a new file renamed into place), the picture first, so a post's file never names a
// picture that is missing.
#pragma once

#include <optional>
#include <string>

namespace zrplugins {

struct Post {
  std::string text;
  std::optional<std::string> picturePath;  // the file the picture is copied from
};

class ZRPostSink {
 public:
  virtual ~ZRPostSink() = default;
  // False, with the reason logged, when the post could not be kept.
  virtual bool deliver(const Post& post) = 0;
};

class ZROutboxPostSink : public ZRPostSink {
 public:
  explicit ZROutboxPostSink(std::string folder) : m_folder(std::move(folder)) {}
  // "Outbox" beside the Documents folder of the main bundle, in the player's data folder.
  static std::string defaultFolder();

  const std::string& folder() const { return m_folder; }
  // Writes "post-<seconds since 1970>-<n>.json" (and the picture as "post-...-<n>" with the picture's extension,
  // or none when that is ".json"), n counting up from 1 past any name already taken.
  bool deliver(const Post& post) override;

 private:
  std::string m_folder;
};

}  // namespace zrplugins
