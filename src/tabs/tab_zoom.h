#pragma once

// Page zoom of a tab: the steps Ctrl+plus and Ctrl+minus move through, and the level each site
// keeps within one tab, so that a tab returns to a site at the zoom it was last given there.
// Pure state; the tab's web view is told the level by the zoom command and at every commit.

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vessaro::tabs {

enum class ZoomChange { In, Out, Reset };

// "in", "out" or "reset"; nothing for anything else.
std::optional<ZoomChange> parse_zoom_change(std::string_view text);

// The zoom levels, smallest to largest; 1 is the page's own size.
inline constexpr double kZoomLevels[] = {0.3,  0.5, 0.67, 0.8, 0.9, 1.0, 1.1,
                                         1.25, 1.5, 1.75, 2.0, 2.5, 3.0};

// The level after `change` from `current`: the next step above or below it (a level between
// steps moves to the neighbouring step), staying at the ends; Reset is 1.
double next_zoom_level(double current, ZoomChange change);

// The site a page's zoom is kept for: the host (and port) of its URL; empty for an address
// without a host (about:blank, data:), which share one level.
std::string zoom_site(const std::string& url);

// The zoom level of each site a tab has shown, by host ("example.com:8080"); 1 for a host it
// has none for. Keeps the most recently set kMaxSites; a site set back to 1 is forgotten. Safe
// to share between threads.
class TabZoom {
public:
    static constexpr size_t kMaxSites = 32;

    double level(const std::string& host) const;
    void set(const std::string& host, double level);

private:
    mutable std::mutex m_mutex;
    // Most recently set first.
    std::list<std::pair<std::string, double>> m_sites;
};

}  // namespace vessaro::tabs
