#pragma once

// The name a download is saved under: cleaning the name a page or server suggests, the name
// taken from the URL when there is none, and the numbered names tried when it is taken.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vessaro::downloads {

// A saved name keeps at most this many characters and at most this many bytes of UTF-8, so
// that the staging name (id, "-", name) stays under the file system's 255-byte limit.
inline constexpr size_t kMaxNameChars = 200;
inline constexpr size_t kMaxNameBytes = 200;

// The name used when nothing better is known.
inline constexpr std::string_view kFallbackName = "download";

// Cleans a suggested file name: invalid UTF-8 is read as U+FFFD; controls (U+0000–U+001F,
// U+007F–U+009F), "/", "\" and the bidi controls U+202A–U+202E and U+2066–U+2069 become "_";
// Unicode white space and "." are trimmed at both ends; the result is cut to its first 200
// characters and then to at most 200 bytes at a character boundary, and trimmed again.
// Can return the empty string.
std::string sanitize_filename(std::string_view name);

// The last path segment of `url`, percent-decoded and cleaned; "download" when that leaves
// nothing (or the URL has no path).
std::string filename_from_url(std::string_view url);

// The name to save a requested download under: the engine's proposed name when it is valid
// UTF-8 and cleans to something other than "" or "download", else the name from the URL.
std::string choose_filename(std::optional<std::string_view> proposed, std::string_view url);

// A name split at its last "." when that dot is neither the first nor the last character.
struct NameParts {
    std::string_view stem;
    std::optional<std::string_view> extension;
};
NameParts split_ext(std::string_view name);

// The numbered alternatives are "stem (1).ext" to "stem (999).ext".
inline constexpr unsigned kMaxNumberedName = 999;

// The name tried at `attempt`: the name itself at 0, "stem (attempt).ext" for 1 to 999, then
// once "stem (download id).ext"; nothing after that.
std::optional<std::string> candidate_name(std::string_view name, unsigned attempt,
                                          std::string_view download_id);

}  // namespace vessaro::downloads
