#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace vessaro {

// One JSON type for the whole program. Member order is kept as written, because several
// records (window seeds, journal lines, panel data) are specified member by member.
using Json = nlohmann::ordered_json;

// Compact JSON text. Strings that are not valid UTF-8 (they can come from web pages) have
// their bad bytes replaced rather than making serialisation fail.
inline std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Parses JSON text without throwing; nothing when the text is not JSON. Nesting deeper than
// `max_depth` is refused too, so hostile input cannot exhaust the stack.
std::optional<Json> parse_json(std::string_view text, size_t max_depth = 512);

}  // namespace vessaro
