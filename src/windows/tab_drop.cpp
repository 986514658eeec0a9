/*
 * Finds which browser window, if any, lies under a tab released after a drag, and hands the page
 * over to a chosen window. resolve_tab_drop reads the pointer and the windows' geometry from the
 * shell, converts sizes to physical pixels and gathers it all in a DropQuery. decide_tab_drop then
 * works on that query alone, without the shell, and its answer goes back as JSON, where null means
 * the tab is torn off. reattach_tab is a separate command that takes a target label and looks the
 * window up afresh.
 */
#include "windows/tab_drop.h"

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "base/labels.h"
#include "protocol/events.h"

namespace vessaro::windows {

namespace {

// Fixed notation keeps large coordinates readable: 1234567 prints as "1234567.0", where the
// default stream format would give "1.23457e+06".
std::string one_decimal(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << value;
    return text.str();
}

std::string point_text(const std::optional<shell::Point>& point) {
    return point ? "(" + one_decimal(point->x) + ", " + one_decimal(point->y) + ")" : "None";
}

// Rounds for the log text only. The comparisons use the unrounded values, so a pointer within half
// a pixel of an edge may seem to contradict the logged rectangle.
std::string whole(double value) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(0) << value;
    return text.str();
}

// The diagnostic lines are for developers; they go out one by one, as the decision is made.
void print_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    // Pushes the lines out at once even when stdout is a pipe or a file, where it is usually
    // buffered in full.
    std::fflush(stdout);
}

}  // namespace

Json to_json(const std::optional<TabDropTarget>& target) {
    if (!target) {
        return Json(nullptr);
    }
    return Json{{"targetLabel", target->target_label}, {"isTabStrip", target->is_tab_strip}};
}

std::optional<TabDropTarget> decide_tab_drop(const DropQuery& query,
                                             std::vector<std::string>& log) {
    std::optional<shell::Point> from_chrome;
    if (query.cursor_screen) {
        // For example, (100, 50) from a source at scale 2 becomes (200, 100). This is worked out
        // even when the live pointer wins, because the log line shows both.
        from_chrome = shell::Point{query.cursor_screen->x * query.source_scale,
                                   query.cursor_screen->y * query.source_scale};
    }
    const std::optional<shell::Point> chosen = query.live_cursor ? query.live_cursor : from_chrome;
    if (!chosen) {
        log.push_back("[tab-drop] no cursor (js=None live=None) -> tearoff");
        return std::nullopt;
    }
    const double px = chosen->x;
    const double py = chosen->y;
    log.push_back("[tab-drop] source=" + query.source_label +
                  " scale=" + one_decimal(query.source_scale) + " cursor=" + point_text(chosen) +
                  " via=" + (query.live_cursor ? "live" : "js") + " js=" + point_text(from_chrome) +
                  " live=" + point_text(query.live_cursor));

    // The first window that contains the pointer outside its strip. It is only remembered, since a
    // later window may still have the pointer in its strip and take precedence.
    std::optional<std::string> candidate;
    for (const DropWindow& window : query.windows) {
        // Without a position or a size there is no rectangle to test, so such a window is passed
        // over with no log line. A missing scale does not exclude it.
        if (window.label == query.source_label || !window.inner_position || !window.inner_size) {
            continue;
        }
        const double x0 = window.inner_position->x;
        const double y0 = window.inner_position->y;
        const double w = window.inner_size->width;
        const double h = window.inner_size->height;
        // At scale 1.5 the band is 60 physical pixels deep; without a scale it stays at 40.
        const double band = window.scale ? kTabStripBand * *window.scale : kTabStripBand;
        const bool contained = x0 <= px && px <= x0 + w && y0 <= py && py <= y0 + h;
        // With the content's top at 100 and a scale of 2, the strip covers 100 to 180: a pointer
        // at 180 is in the strip, one at 181 is merely over the window.
        const bool in_strip = contained && py <= y0 + band;
        log.push_back("[tab-drop] window " + window.label + " rect=(" + whole(x0) + ", " +
                      whole(y0) + ", " + whole(w) + ", " + whole(h) + ") contained=" +
                      (contained ? "true" : "false") + " inStrip=" + (in_strip ? "true" : "false"));
        if (in_strip) {
            log.push_back("[tab-drop] decision=reattach:" + window.label + " (strip)");
            return TabDropTarget{window.label, true};
        }
        if (contained && !candidate) {
            candidate = window.label;
        }
    }
    if (candidate) {
        log.push_back("[tab-drop] decision=reattach:" + *candidate + " (over-window)");
        return TabDropTarget{*candidate, false};
    }
    log.push_back("[tab-drop] decision=tearoff (over no other window)");
    return std::nullopt;
}

Result<Json> resolve_tab_drop(shell::Shell& shell, std::string source_label,
                              std::optional<CursorScreen> cursor_screen) {
    DropQuery query;
    query.source_label = source_label;
    query.source_scale = shell.windows.window_scale_factor(source_label).value_or(1);
    query.live_cursor = shell.windows.cursor_position();
    query.cursor_screen = cursor_screen;
    for (const std::string& label : shell.windows.window_labels()) {
        // Panels have to be dropped here, because decide_tab_drop checks no label except the
        // source's.
        if (label == source_label || !labels::is_browser_window_label(label)) {
            continue;
        }
        DropWindow window;
        window.label = label;
        window.inner_position = shell.windows.window_inner_position(label);
        const auto scale = shell.windows.window_scale_factor(label);
        if (scale) {
            window.scale = *scale;
        }
        // The shell gives sizes in logical pixels; the walk compares physical ones.
        if (const auto size = shell.windows.window_inner_size(label)) {
            // An unreadable scale counts as 1, which agrees with the unscaled band used in
            // decide_tab_drop. At 1.5, a size of 800 by 600 becomes 1200 by 900.
            const double factor = scale.value_or(1);
            window.inner_size = shell::Size{size->width * factor, size->height * factor};
        }
        query.windows.push_back(std::move(window));
    }
    std::vector<std::string> log;
    const auto target = decide_tab_drop(query, log);
    print_lines(log);
    return to_json(target);
}

Result<Json> reattach_tab(shell::Shell& shell, std::string target_label, std::string url,
                          std::optional<std::string> title) {
    // The window may have closed since the drop was resolved, and the error lets the caller tell
    // that apart from a hand-over.
    if (!shell.windows.has_window(target_label)) {
        return Error{"re-attach target window " + target_label + " missing"};
    }
    Json seed = Json::object();
    seed["url"] = url;
    if (title) {
        seed["title"] = *title;
    }
    protocol::emit_to(shell.events, target_label, protocol::events::kTabAdopt, std::move(seed));
    // Success means the event was emitted; nothing here waits for the target's chrome to open the
    // tab.
    return Json(nullptr);
}

}  // namespace vessaro::windows
