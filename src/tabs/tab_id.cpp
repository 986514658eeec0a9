/*
 * Checks the id and the bounds that come with a tab, and answers success or an error text showing
 * the refused value. Input is judged as it stands and not corrected.
 */
#include "tabs/tab_id.h"

#include <cmath>

#include "base/json.h"

namespace vessaro::tabs {

Result<void> check_tab_id(std::string_view id) {
    const bool fits = !id.empty() && id.size() <= kMaxTabIdLength;
    bool plain = true;
    for (const char c : id) {
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_');
    }
    if (fits && plain) {
        return {};
    }
    // An id of 65 to 80 bytes is refused but shown whole; a longer one is cut, so that it cannot
    // swell the message.
    constexpr size_t kShown = 80;
    const std::string shown =
        to_json_text(std::string(id.substr(0, kShown))) + (id.size() > kShown ? "…" : "");
    return Error{"invalid tab id " + shown +
                 ": a tab id is 1 to 64 ASCII letters, digits, '-' or '_'"};
}

Result<void> check_bounds(const shell::Rect& bounds) {
    const std::pair<const char*, double> members[] = {
        {"x", bounds.x}, {"y", bounds.y}, {"width", bounds.width}, {"height", bounds.height}};
    for (const auto& [name, value] : members) {
        // NaN compares false with both limits, so only the isfinite test catches it.
        if (!std::isfinite(value) || value < 0 || value > kMaxCoordinate) {
            return Error{
                std::string("invalid bounds: \"") + name + "\" is " +
                (std::isfinite(value) ? to_json_text(Json(value)) : std::string("not finite")) +
                "; x, y, width and height must each be from 0 to 32767"};
        }
    }
    return {};
}

}  // namespace vessaro::tabs
