/*
 * Opens browser windows, brings back the main one and lists the others. Both open commands share
 * one helper, which draws a number for the label, builds the seed script and asks the shell for
 * the window. Reopening instead uses the fixed label "main" and an empty script. Listing filters
 * and sorts the shell's windows, then converts the result to JSON for the command's answer.
 */
#include "windows/browser_windows.h"

#include <algorithm>

#include "base/labels.h"
#include "base/text.h"
#include "windows/window_seed.h"

namespace vessaro::windows {

namespace {

Result<Json> open_seeded_window(WindowManager& windows, const std::string& url,
                                const std::optional<std::string>& title, bool incognito) {
    // The atomic increment gives concurrent calls different numbers. A number is used up even when
    // creating the window fails, so gaps in the labels are normal.
    const std::string label = labels::browser_window_label(windows.next_window_number.fetch_add(1));
    auto created = windows.shell.windows.create_window(
        browser_window_spec(label, incognito ? kPrivateWindowTitle : kBrowserWindowTitle,
                            tearoff_seed_statement(url, title, incognito)));
    if (!created) {
        return Error{created.error()};
    }
    return Json(nullptr);
}

}  // namespace

shell::WindowSpec browser_window_spec(std::string label, std::string title,
                                      std::string init_script) {
    shell::WindowSpec spec;
    spec.label = std::move(label);
    spec.title = std::move(title);
    spec.inner_size = kBrowserWindowSize;
    spec.min_inner_size = kBrowserWindowMinimumSize;
    spec.page = "index.html";
    spec.init_script = std::move(init_script);
    return spec;
}

Result<Json> open_window(WindowManager& windows, std::string url,
                         std::optional<std::string> title) {
    return open_seeded_window(windows, url, title, false);
}

Result<Json> open_incognito_window(WindowManager& windows) {
    // The empty URL and absent title go into the seed; the flag selects both the private window
    // title and the private seed.
    return open_seeded_window(windows, "", std::nullopt, true);
}

void reopen_browser_window(shell::Shell& shell) {
    if (shell.windows.has_window("main")) {
        shell.windows.set_window_visible("main", true);
        shell.windows.focus_window("main");
        return;
    }
    // A failed build leaves nothing to show; the next reopen tries again.
    (void)shell.windows.create_window(browser_window_spec("main", kBrowserWindowTitle, ""));
}

std::vector<WindowInfo> other_windows(shell::Shell& shell, const std::string& current) {
    std::vector<WindowInfo> result;
    for (const std::string& label : shell.windows.window_labels()) {
        if (label == current || !labels::is_browser_window_label(label)) {
            continue;
        }
        // A title that cannot be read becomes an empty one, so it falls back to the label below
        // instead of failing the whole list.
        std::string title = shell.windows.window_title(label).value_or("");
        result.push_back({label, is_blank(title) ? label : std::move(title)});
    }
    // std::string compares as unsigned bytes, a prefix first: win-10 before win-2.
    std::stable_sort(result.begin(), result.end(),
                     [](const WindowInfo& a, const WindowInfo& b) { return a.label < b.label; });
    return result;
}

Json to_json(const std::vector<WindowInfo>& windows) {
    // Starting from an array makes the answer an empty list, not null, when there are no other
    // windows.
    Json list = Json::array();
    for (const WindowInfo& window : windows) {
        list.push_back(Json{{"label", window.label}, {"title", window.title}});
    }
    return list;
}

Result<Json> list_other_windows(shell::Shell& shell, std::string current) {
    return to_json(other_windows(shell, current));
}

}  // namespace vessaro::windows
