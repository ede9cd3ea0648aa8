// The length limit of a post, counted in UTF-16 units as the posting service counts: 140 units, or 119 when a
// picture goes with it (its link takes the rest).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace zrplugins {

// The UTF-16 length of UTF-8 `text`: characters beyond the basic plane count 2, others 1; a byte that starts no
// well-formed sequence counts 1.
size_t utf16Length(const std::string& text);

// With a picture, a message of 120 units or more keeps its first 119; without, one of 141 or more its first 140.
// A cut never splits a character: one that would straddle the limit goes whole. No message stays none.
std::optional<std::string> cutPostMessage(const std::optional<std::string>& message, bool withPicture);

}  // namespace zrplugins
