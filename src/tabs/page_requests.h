#pragma once

// What a page may start on its own beside loading documents in its tab: opening another tab
// (a link's target, window.open) and handing mail, phone and message links to the desktop.
// Both need the user's gesture, and a tab gets only a few in a short time, however many
// gestures it collects; a tab opened for a page shows only a web page or a blank one.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "shell/web_views.h"

namespace vessaro::tabs {

// A page may open tabs only on these: http and https URLs and "about:blank" exactly.
bool page_may_open(const std::string& url);

// Links to these schemes belong to the desktop's mail, phone and messaging programs.
bool is_handed_to_desktop(const std::string& url);

// At most `limit` admissions within any `window_ms` milliseconds. Safe to share.
class RateLimit {
public:
    RateLimit(uint32_t limit, uint64_t window_ms) : m_limit(limit), m_window_ms(window_ms) {}

    // Counts and admits the attempt made at `now_ms`, or refuses it (refusals do not count).
    bool admit(uint64_t now_ms);

private:
    const uint32_t m_limit;
    const uint64_t m_window_ms;
    std::mutex m_mutex;
    std::deque<uint64_t> m_admitted;
};

// What a tab lets its pages start: a tab opened for a page, three within two seconds; a hand-off
// to the desktop, one every two seconds.
struct PageLaunches {
    RateLimit new_tabs{3, 2000};
    RateLimit hand_offs{1, 2000};
};

enum class PageRequestVerdict { Allow, NoGesture, NotOpenable, TooMany };

// Whether a page's request for a new tab goes through.
PageRequestVerdict judge_new_tab(PageLaunches& launches, const shell::NavigationRequest& request,
                                 uint64_t now_ms);
// Whether a page's mail, phone or message link goes to the desktop.
PageRequestVerdict judge_hand_off(PageLaunches& launches, const shell::NavigationRequest& request,
                                  uint64_t now_ms);

}  // namespace vessaro::tabs
