#pragma once

// The seed a new browser window's chrome reads at start (`__VESSARO_TEAROFF__`): the page its
// first tab opens, with that page's title, whether the window is private, and the id of the
// early tab built for that page, which the first tab claims.

#include <optional>
#include <string>

namespace vessaro::windows {

// The initialisation statement that defines the seed: members `url` (always), `title` (only
// when given), `incognito` (only, and always true, for a private window) and `tab` (only when
// given), in that order.
std::string tearoff_seed_statement(const std::string& url, const std::optional<std::string>& title,
                                   bool incognito,
                                   const std::optional<std::string>& tab = std::nullopt);

}  // namespace vessaro::windows
