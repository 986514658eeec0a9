#pragma once

// The page-dismiss watch: while the chrome shows a pop-up over a tab, clicks in the tab's page
// (which never reach the chrome) are noticed by polling the page's click counter and reported
// as "tab://page-click", so that the chrome can close the pop-up.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "page/page_observation.h"

namespace vessaro::page {

inline constexpr auto kDismissProbeInterval = std::chrono::milliseconds(110);
inline constexpr uint32_t kMaxDismissProbes = 800;

// The probe's answer as a click count: white space trimmed, an optional "+", then decimal
// digits; anything else, an empty text or an overflow is 0.
uint64_t parse_click_count(std::string_view answer);

Result<Json> arm_page_dismiss(PageObservation& page, std::string id);
Result<Json> disarm_page_dismiss(PageObservation& page);

}  // namespace vessaro::page
