#pragma once

// Tab ids and the geometry a chrome hands over with them, checked before anything is built.

#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/shell.h"

namespace vessaro::tabs {

// Tab ids are chosen by the chrome ("t", a base-36 time and a counter). They become part of a
// label, which may hold ASCII letters, digits, '-', '_', '/' and ':'; tab ids are kept to 1 to
// 64 letters, digits, '-' and '_', so that an id never reads as a path or a scheme and every
// label built from one is valid.
inline constexpr size_t kMaxTabIdLength = 64;
Result<void> check_tab_id(std::string_view id);

// Content bounds are logical pixels inside a window: each of x, y, width and height must be a
// number from 0 to 32767, the largest coordinate a window system can place.
inline constexpr double kMaxCoordinate = 32767;
Result<void> check_bounds(const shell::Rect& bounds);

}  // namespace vessaro::tabs
