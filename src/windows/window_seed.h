#pragma once

// The seed a new browser window's chrome reads at start (`__VESSARO_TEAROFF__`): the page its
// first tab opens, with that page's title, and whether the window is private.

#include <optional>
#include <string>

namespace vessaro::windows {

// The initialisation statement that defines the seed: members `url` (always), `title` (only
// when given) and `incognito` (only, and always true, for a private window), in that order.
std::string tearoff_seed_statement(const std::string& url, const std::optional<std::string>& title,
                                   bool incognito);

}  // namespace vessaro::windows
