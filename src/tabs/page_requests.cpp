/*
 * Decides whether something a page asks for goes ahead, by gesture, then kind of URL, then rate.
 * The allowances live in the tab's PageLaunches, so its pages share them.
 */
#include "tabs/page_requests.h"

#include "base/url.h"

namespace vessaro::tabs {

bool page_may_open(const std::string& url) {
    // Compared as raw text: "about:blank#x" fails here and then fails the scheme test below.
    if (url == "about:blank") {
        return true;
    }
    auto parsed = Url::parse(url);
    return parsed && (parsed->scheme() == "http" || parsed->scheme() == "https");
}

bool is_handed_to_desktop(const std::string& url) {
    auto parsed = Url::parse(url);
    if (!parsed) {
        return false;
    }
    const std::string_view scheme = parsed->scheme();
    return scheme == "mailto" || scheme == "tel" || scheme == "sms";
}

bool RateLimit::admit(uint64_t now_ms) {
    std::lock_guard lock(m_mutex);
    // With a limit of 3 and a window of 2000, admissions at 0, 500 and 900 refuse 1999, but at
    // 2000 the first expires and the attempt passes. A front entry later than now_ms, possible
    // after a clock step back, is dropped too.
    while (!m_admitted.empty() &&
           (now_ms < m_admitted.front() || now_ms - m_admitted.front() >= m_window_ms)) {
        m_admitted.pop_front();
    }
    if (m_admitted.size() >= m_limit) {
        return false;
    }
    m_admitted.push_back(now_ms);
    return true;
}

PageRequestVerdict judge_new_tab(PageLaunches& launches, const shell::NavigationRequest& request,
                                 uint64_t now_ms) {
    if (!request.user_gesture) {
        return PageRequestVerdict::NoGesture;
    }
    // Tested before admit, so a URL that cannot open uses up none of the allowance.
    if (!page_may_open(request.url)) {
        return PageRequestVerdict::NotOpenable;
    }
    return launches.new_tabs.admit(now_ms) ? PageRequestVerdict::Allow
                                           : PageRequestVerdict::TooMany;
}

PageRequestVerdict judge_hand_off(PageLaunches& launches, const shell::NavigationRequest& request,
                                  uint64_t now_ms) {
    if (!request.user_gesture) {
        return PageRequestVerdict::NoGesture;
    }
    return launches.hand_offs.admit(now_ms) ? PageRequestVerdict::Allow
                                            : PageRequestVerdict::TooMany;
}

}  // namespace vessaro::tabs
