#pragma once

// The page-dismiss watch: while the chrome shows a pop-up over a tab, clicks in the tab's page
// (which never reach the chrome) are noticed by polling the page's click counter and reported
// as "tab://page-click", so that the chrome can close the pop-up.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "shell/shell.h"

namespace vessaro::page {

// `PAGE_DISMISS_GEN`: arming and disarming both advance it; a watcher lives only while it still
// holds the value it was armed with, so at most one watcher is effective at a time.
extern std::atomic<uint64_t> page_dismiss_gen;

inline constexpr auto kDismissProbeInterval = std::chrono::milliseconds(110);
inline constexpr uint32_t kMaxDismissProbes = 800;

// The probe's answer as a click count: white space trimmed, an optional "+", then decimal
// digits; anything else, an empty text or an overflow is 0.
uint64_t parse_click_count(std::string_view answer);

Result<Json> arm_page_dismiss(shell::Shell& shell, std::string id);
Result<Json> disarm_page_dismiss(shell::Shell& shell);

}  // namespace vessaro::page
