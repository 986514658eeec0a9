#pragma once

// Child web views for web content, by unique label, placed inside a window under its chrome.
// Toolkit-free; every method may be called from any thread (see shell.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/geometry.h"

namespace vessaro::shell {

// A document load: the request went out (Started), the new document replaced the old one
// (Committed; a load that fails before it never commits), the document finished loading.
enum class PageLoadPhase { Started, Committed, Finished };

// One find-in-page step: the next match after the selection (or before it, backwards), wrapping
// around the document.
struct FindRequest {
    std::string query;
    bool backwards = false;
    bool case_sensitive = false;
};

// A download the engine started in a web view, numbered by the shell; a number is never used
// twice while the program runs.
using DownloadKey = uint64_t;

// What the engine says about a download it is about to start.
struct DownloadRequest {
    DownloadKey key = 0;
    std::string url;
    // The file name the engine proposes (from the response's headers, the link or the URL),
    // as it gave it: possibly not UTF-8. Nothing when it proposes none.
    std::optional<std::string> suggested_filename;
};

struct DownloadHandler {
    // On the main thread, once per download: the path the engine is to write it to, or
    // nothing to cancel it.
    std::function<std::optional<std::filesystem::path>(const DownloadRequest&)> decide_destination;
    // On the main thread, once for each download that was given a path: whether the engine
    // wrote all of it (false when it failed or was cancelled).
    std::function<void(DownloadKey, bool succeeded)> finished;
};

// Where a script runs in a page. The page's own world is where the page's scripts run and where
// the globals pages call are defined. The shell's world is an isolated one of the top frame: it
// shares the document with the page but none of its JavaScript objects, so a page can neither
// read nor reshape what runs there.
enum class ScriptWorld { Page, Shell };

// A navigation a page asks for: its URL, whether the user's gesture (a click, a key) started it,
// as the engine judges it.
struct NavigationRequest {
    std::string url;
    bool user_gesture = false;
};

// Where a web view's page is: the address of its current document (after redirects, and as
// same-document navigations such as fragment jumps and history.pushState changed it), and
// whether its history has an entry behind or ahead.
struct PageAddress {
    std::string url;
    bool can_go_back = false;
    bool can_go_forward = false;
};

// Where the user asked for a page's link to open: a new tab behind the current one (a middle
// or Control click on the link, the page's context menu) or a new window (the context menu).
enum class LinkTarget { BackgroundTab, NewWindow };

// A page's request for the camera, the microphone or both (never screen capture, which keeps
// the engine's own answer).
struct MediaRequest {
    bool audio = false;
    bool video = false;
};

// Answers one media request: true allows it, false refuses it. Only the first call counts, from
// any thread; a request whose every copy of the answer is dropped unanswered is refused.
using MediaAnswer = std::function<void(bool allow)>;

// The largest PNG a tab's icon is handed over as; a bigger one is dropped.
inline constexpr size_t kMaxIconPngBytes = 32 * 1024;
// The side of the square a tab's icon is scaled down to fit (never up).
inline constexpr int kMaxIconPixels = 64;
inline constexpr std::string_view kIconDataUrlPrefix = "data:image/png;base64,";

// A web view for web content. It has no bridge to the native side: it talks to the shell only
// through the page globals its scripts define.
struct ChildWebViewSpec {
    std::string label;
    std::string url;
    // Top frame only, at document start, in the page's world.
    std::vector<std::string> init_scripts;
    // Top frame only, at document start, in the shell's world.
    std::vector<std::string> shell_world_scripts;
    std::string user_agent;
    bool is_private = false;
    // Non-private web views with the same identifier share their website data.
    std::array<uint8_t, 16> data_store_id{};
    Rect bounds;
    // Made parked (see park_web_view): allocated `bounds`' size, but out of sight until bounds
    // are set.
    bool parked = false;
    // The content filter (see content_filters.h) in place before the first load, if any.
    std::optional<std::string> content_filter;

    // Navigation of the top frame or a subframe: return false to refuse it.
    std::function<bool(const NavigationRequest&)> on_navigation;
    std::function<void(PageLoadPhase, const std::string& url)> on_page_load;
    // The server redirected the load that started to `url`, before anything committed.
    std::function<void(const std::string& url)> on_redirect;
    // A load that failed (not one that was cancelled or replaced): the engine's error text.
    std::function<void(const std::string& url, const std::string& error)> on_load_failed;
    // A page asked to open a window (link target, window.open); the engine opens nothing.
    std::function<void(const NavigationRequest&)> on_new_window;
    // The page's icon changed, as the web view's own engine context loaded it: a PNG of at
    // most kMaxIconPixels square and kMaxIconPngBytes as a data URL (kIconDataUrlPrefix and
    // base64), or empty when the page shows no icon (any more). On the main thread.
    std::function<void(const std::string& png_data_url)> on_icon;
    // Where the page is: at every commit of a new document, and at every later change of its
    // address or history while it stays (never for a load not yet committed or one that
    // failed). On the main thread.
    std::function<void(const PageAddress&)> on_address;
    // Downloads started by this web view's pages, links and responses; without a handler they
    // are cancelled.
    DownloadHandler on_download;
    // The user asked to open a link elsewhere; the engine opens nothing. `by_user` is true for
    // what the page cannot make: a choice in its context menu, or a click whose press the shell
    // saw (one link per press). Otherwise the page may have made the click itself, and
    // `user_gesture` is the engine's judgement.
    std::function<void(const NavigationRequest&, LinkTarget, bool by_user)> on_open_link;
    // The mouse's back (-1) or forward (1) button was pressed over the page.
    std::function<void(int step)> on_history_button;
    // Control and the wheel over the page: 1 to zoom in, -1 to zoom out, one call per notch.
    std::function<void(int direction)> on_zoom_wheel;
    // The page asked for the camera or microphone. Without a handler the engine's default
    // holds. On the main thread.
    std::function<void(const MediaRequest&, MediaAnswer)> on_media_request;
};

// What a script evaluated in a web view answered: its result as JSON text (nothing for
// `undefined`), or the error.
using ScriptResult = Result<std::optional<std::string>>;

class WebViews {
public:
    virtual ~WebViews() = default;

    virtual Result<void> add_child_web_view(const std::string& window_label,
                                            ChildWebViewSpec spec) = 0;
    virtual bool has_web_view(const std::string& label) = 0;
    virtual std::optional<std::string> web_view_url(const std::string& label) = 0;
    virtual void navigate(const std::string& label, const std::string& url) = 0;
    virtual void reload(const std::string& label, bool bypass_cache) = 0;
    virtual void close_web_view(const std::string& label) = 0;
    virtual void set_web_view_bounds(const std::string& label, Rect bounds) = 0;
    // Takes a child web view off the screen without resizing it: its page goes on loading and
    // reporting, but the engine counts it hidden (its animation frames stop and its timers
    // slow down), and it loses the keyboard focus and cannot take it. Giving it bounds shows it
    // again, without a reload.
    virtual void park_web_view(const std::string& label) = 0;
    virtual void open_inspector(const std::string& label) = 0;
    // Evaluates `script` in the web view's top frame, in the given world (chrome web views have
    // only the page's). `on_result`, when given, receives the answer on the main thread.
    virtual void evaluate_script(const std::string& label, ScriptWorld world, std::string script,
                                 std::function<void(ScriptResult)> on_result) = 0;
    // Runs `body` as an async function in the page's world and passes the value its promise
    // settles with.
    virtual void call_async_function(const std::string& label, std::string body,
                                     std::function<void(ScriptResult)> on_result) = 0;
    // One step in the web view's history; nothing happens when there is none that way.
    virtual void go_back(const std::string& label) = 0;
    virtual void go_forward(const std::string& label) = 0;
    // Gives the child web view the keyboard focus of its window.
    virtual void focus_web_view(const std::string& label) = 0;
    // The page's zoom (1 is its own size); the web view keeps it across navigations.
    virtual void set_zoom(const std::string& label, double level) = 0;
    // The user agent the web view presents from now on (requests and navigator.userAgent).
    virtual void set_user_agent(const std::string& label, const std::string& user_agent) = 0;
    // The colour shown behind the page when it is scrolled past its edge, where the platform
    // can show one without it showing through the page. A page that paints no background of
    // its own stays on the web's white.
    virtual void set_under_page_color(const std::string& label, Rgb color) = 0;
    // Lets a child web view's pages put an element into full screen. While one is, the web
    // view fills its window; bounds and moves asked for meanwhile take effect when it leaves.
    virtual void allow_element_fullscreen(const std::string& label) = 0;
    // Starts a find in page; `on_done` gets whether a match was found, on the main thread. It
    // is not called when no child web view has the label.
    virtual void find_in_page(const std::string& label, FindRequest request,
                              std::function<void(bool found)> on_done) = 0;
    // Prints the page through the system's print dialog; the outcome is not reported.
    virtual void print_page(const std::string& label) = 0;

    // The text of a compiled-in script of page-scripts/, by file name; empty when there is
    // none. The text stays valid for the life of the program.
    virtual std::string_view page_script(std::string_view name) = 0;
};

}  // namespace vessaro::shell
