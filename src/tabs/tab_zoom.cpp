/*
 * Steps a zoom factor along a fixed ascending table and remembers, per host, the factor last set.
 * The stepping is stateless; the remembered levels sit in a short list under a mutex, where a
 * missing host means 1.0.
 */
#include "tabs/tab_zoom.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/url.h"

namespace vessaro::tabs {

namespace {

// Levels closer than this count as the same step.
constexpr double kSameLevel = 0.001;

}  // namespace

std::optional<ZoomChange> parse_zoom_change(std::string_view text) {
    if (text == "in") {
        return ZoomChange::In;
    }
    if (text == "out") {
        return ZoomChange::Out;
    }
    if (text == "reset") {
        return ZoomChange::Reset;
    }
    return std::nullopt;
}

std::string zoom_site(const std::string& url) {
    auto parsed = Url::parse(url);
    return parsed ? parsed->host() : std::string();
}

double next_zoom_level(double current, ZoomChange change) {
    const auto first = std::begin(kZoomLevels);
    const auto last = std::end(kZoomLevels);
    // A NaN or infinite level has no neighbouring step, so it is treated like Reset.
    if (change == ZoomChange::Reset || !std::isfinite(current)) {
        return 1.0;
    }
    if (change == ZoomChange::In) {
        // The tolerance keeps a rounded level from finding its own step again: 1.0999999 goes to
        // 1.25, not 1.1.
        const auto above =
            std::find_if(first, last, [&](double level) { return level > current + kSameLevel; });
        return above == last ? *(last - 1) : *above;
    }
    // Searching from the largest level down makes the first match the nearest lower step: 1.2 goes
    // to 1.1.
    const auto below =
        std::find_if(std::make_reverse_iterator(last), std::make_reverse_iterator(first),
                     [&](double level) { return level < current - kSameLevel; });
    return below == std::make_reverse_iterator(first) ? *first : *below;
}

double TabZoom::level(const std::string& host) const {
    std::lock_guard lock(m_mutex);
    const auto found = std::find_if(m_sites.begin(), m_sites.end(),
                                    [&](const auto& site) { return site.first == host; });
    return found == m_sites.end() ? 1.0 : found->second;
}

void TabZoom::set(const std::string& host, double level) {
    std::lock_guard lock(m_mutex);
    // Erasing first keeps one entry per host and lets a repeated set move the host to the front.
    std::erase_if(m_sites, [&](const auto& site) { return site.first == host; });
    if (std::abs(level - 1.0) < kSameLevel) {
        return;
    }
    m_sites.emplace_front(host, level);
    if (m_sites.size() > kMaxSites) {
        m_sites.pop_back();
    }
}

}  // namespace vessaro::tabs
