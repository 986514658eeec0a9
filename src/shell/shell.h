#pragma once

// The operations the browser needs from its platform: windows and web views addressed by
// label, the command bridge from chrome web views, events back to them, menus, application
// paths, run events, main-thread dispatch and an async run time. This header is free of
// toolkit types so that subsystem code and its tests can use it without GTK.
//
// Every method may be called from any thread. Operations that change a window or a web view
// are queued to the main thread in the order they are issued; queries and operations that
// return a result run on the main thread and wait for it (directly when already there).

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"

using WebKitWebView = struct _WebKitWebView;

namespace vessaro::shell {

struct Point {
    double x = 0;
    double y = 0;
};

struct Size {
    double width = 0;
    double height = 0;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

enum class Unit { Logical, Physical };

// A top-level window with one chrome web view that loads a page of the built-in assets.
struct WindowSpec {
    std::string label;
    std::string title;
    Size inner_size;
    Size min_inner_size;
    // The built-in page to load, relative to the assets' root.
    std::string page = "index.html";
    // Runs in the chrome web view at document start, after the shell's own bridge script and
    // before any page script.
    std::string init_script;

    // Browser windows keep the defaults; overlay panels change them.
    bool decorated = true;
    // The window and its chrome web view draw nothing where the page draws nothing (what shows
    // through needs a compositing manager).
    bool transparent = false;
    bool shadow = true;
    // Whether the window takes the keyboard focus when it appears; otherwise it only gets it
    // when the user clicks into it or it is focused later.
    bool focus_on_create = true;
    bool visible = true;
    bool skip_taskbar = false;
    // Whether the user can resize the window; the program still can, with set_window_size.
    bool resizable = true;
    // An unmanaged window is left to the program alone: the window manager never focuses,
    // decorates, stacks or moves it, so it shows above the windows it manages, takes clicks
    // without taking the focus, and can be placed anywhere, far off every screen included.
    bool managed = true;
    // The panel stays above this window and moves with it.
    std::optional<std::string> attach_to;
    // Initial outer position in physical screen pixels; the window manager places it otherwise.
    std::optional<Point> position;
};

// A document load: the request went out (Started), the new document replaced the old one
// (Committed; a load that fails before it never commits), the document finished loading.
enum class PageLoadPhase { Started, Committed, Finished };

// A colour given as its red, green and blue components in sRGB.
struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

// One find-in-page step: the next match after the selection (or before it, backwards), wrapping
// around the document.
struct FindRequest {
    std::string query;
    bool backwards = false;
    bool case_sensitive = false;
};

// What a tab asks about a download it is about to start and reports when it ends.
struct DownloadRequest {
    std::string url;
    std::string suggested_filename;
    std::string mime_type;
};

struct DownloadHandler {
    // Chooses the destination path; nothing cancels the download.
    std::function<std::optional<std::filesystem::path>(const DownloadRequest&)> decide_destination;
    // Called once with the final path and whether the download succeeded.
    std::function<void(const DownloadRequest&, const std::filesystem::path&, bool succeeded)>
        finished;
};

// A web view for web content, placed inside a window under its chrome. It has no bridge to
// the native side: it talks to the shell only through the page globals its scripts define.
struct ChildWebViewSpec {
    std::string label;
    std::string url;
    // Top frame only, at document start, in the page's main world.
    std::vector<std::string> init_scripts;
    std::string user_agent;
    bool is_private = false;
    // Non-private web views with the same identifier share their website data.
    std::array<uint8_t, 16> data_store_id{};
    Rect bounds;

    // Navigation of the top frame or a subframe: return false to refuse it.
    std::function<bool(const std::string& url)> on_navigation;
    std::function<void(PageLoadPhase, const std::string& url)> on_page_load;
    // A load that failed (not one that was cancelled or replaced): the engine's error text.
    std::function<void(const std::string& url, const std::string& error)> on_load_failed;
    // A page asked to open a window (link target, window.open); the engine opens nothing.
    std::function<void(const std::string& url)> on_new_window;
    DownloadHandler on_download;
};

// One request from a chrome web view.
struct CommandRequest {
    std::string name;
    Json args;
    // The label of the chrome web view (and window) that sent it.
    std::string caller;
};

// Answers one request exactly once, from any thread; the answer reaches the page from the
// main thread. A reply dropped without an answer answers with an error, so no request is
// ever left pending.
class CommandReply {
public:
    struct State;
    explicit CommandReply(std::shared_ptr<State> state);
    CommandReply(CommandReply&&) noexcept;
    CommandReply& operator=(CommandReply&&) noexcept;
    CommandReply(const CommandReply&) = delete;
    CommandReply& operator=(const CommandReply&) = delete;
    ~CommandReply();

    void succeed(Json value);
    void fail(std::string message);

private:
    std::shared_ptr<State> m_state;
};

// Builds the reply of one request; `deliver` receives the one answer, from whichever thread
// gives it.
CommandReply make_command_reply(std::function<void(Result<Json>)> deliver);

using CommandHandler = std::function<void(CommandRequest, CommandReply)>;

struct RunEvent {
    struct Exit {};
    struct WindowFocus {
        std::string label;
        bool focused = false;
    };
    struct Reopen {
        bool has_visible_windows = false;
    };
    // A later launch of the program handed its arguments to this running instance.
    struct Arguments {
        std::vector<std::string> args;
        // The working directory of the launch that gave them.
        std::string cwd;
    };
    std::variant<Exit, WindowFocus, Reopen, Arguments> event;
};

// The application menu bar: submenus of items with ids and accelerators, and the standard
// items whose actions come from the shell.
struct MenuItem {
    enum class Kind {
        Own,
        Separator,
        About,
        Quit,
        Undo,
        Redo,
        Cut,
        Copy,
        Paste,
        SelectAll,
        Minimize
    };
    Kind kind = Kind::Own;
    std::string id;
    std::string title;
    // Accelerator in "CmdOrCtrl+Shift+N" notation; CmdOrCtrl is Control here.
    std::string accelerator;
};

struct Submenu {
    std::string title;
    std::vector<MenuItem> items;
};

// An item of a context menu popped up over a window.
struct ContextMenuItem {
    enum class Kind { Item, Check, Separator };
    Kind kind = Kind::Item;
    std::string id;
    std::string title;
    bool checked = false;
    bool enabled = true;
};

// Sleeps for `duration` unless the worker is asked to stop first; false when it was.
inline bool sleep_unless_stopped(std::stop_token stop, std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}

class Shell {
public:
    virtual ~Shell() = default;

    // Windows, by unique label.
    virtual bool has_window(const std::string& label) = 0;
    virtual std::vector<std::string> window_labels() = 0;
    virtual std::optional<std::string> focused_window() = 0;
    virtual Result<void> create_window(WindowSpec spec) = 0;
    virtual void close_window(const std::string& label) = 0;
    virtual void set_window_size(const std::string& label, Size size, Unit unit) = 0;
    virtual void set_window_position(const std::string& label, Point position, Unit unit) = 0;
    virtual void set_window_visible(const std::string& label, bool visible) = 0;
    virtual void focus_window(const std::string& label) = 0;
    // Raises the window and moves its keyboard focus from whatever page has it to its chrome.
    virtual void focus_chrome(const std::string& label) = 0;
    virtual void set_window_title(const std::string& label, const std::string& title) = 0;
    virtual std::optional<std::string> window_title(const std::string& label) = 0;
    virtual std::optional<int> window_scale_factor(const std::string& label) = 0;
    // The content area's origin on screen, in physical pixels.
    virtual std::optional<Point> window_inner_position(const std::string& label) = 0;
    // The content area's size, in logical pixels.
    virtual std::optional<Size> window_inner_size(const std::string& label) = 0;
    virtual bool is_window_visible(const std::string& label) = 0;

    // Child web views.
    virtual Result<void> add_child_web_view(const std::string& window_label,
                                            ChildWebViewSpec spec) = 0;
    virtual bool has_web_view(const std::string& label) = 0;
    virtual std::optional<std::string> web_view_url(const std::string& label) = 0;
    virtual void navigate(const std::string& label, const std::string& url) = 0;
    virtual void reload(const std::string& label, bool bypass_cache) = 0;
    virtual void close_web_view(const std::string& label) = 0;
    virtual void set_web_view_bounds(const std::string& label, Rect bounds) = 0;
    virtual void open_inspector(const std::string& label) = 0;
    virtual void evaluate_script(const std::string& label, std::string script) = 0;
    // The callback receives the result as JSON text (nothing for `undefined`) or the error,
    // on the main thread.
    virtual void evaluate_script(
        const std::string& label, std::string script,
        std::function<void(Result<std::optional<std::string>>)> on_result) = 0;
    // Runs `body` as an async function and passes the value its promise settles with.
    virtual void call_async_function(
        const std::string& label, std::string body,
        std::function<void(Result<std::optional<std::string>>)> on_result) = 0;
    // Runs a closure with the engine's web view on the main thread; it is not called when no
    // web view has the label.
    virtual void with_native_web_view(const std::string& label,
                                      std::function<void(WebKitWebView*)> work) = 0;
    // Moves a child web view without resizing it.
    virtual void move_web_view(const std::string& label, Point position) = 0;
    // One step in the web view's history; nothing happens when there is none that way.
    virtual void go_back(const std::string& label) = 0;
    virtual void go_forward(const std::string& label) = 0;
    // The user agent the web view presents from now on (requests and navigator.userAgent).
    virtual void set_user_agent(const std::string& label, const std::string& user_agent) = 0;
    // The colour shown behind the page where it paints nothing, as when scrolled past its edge.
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

    // Opens a URI with the desktop's default handler for its scheme, without a shell and
    // without waiting; failures are ignored.
    virtual void open_uri_externally(const std::string& uri) = 0;
    // The text of a compiled-in script of page-scripts/, by file name; empty when there is
    // none. The text stays valid for the life of the program.
    virtual std::string_view page_script(std::string_view name) = 0;

    // Events to chrome web views. Delivery to a label no chrome web view carries does nothing.
    virtual void emit_to(const std::string& label, const std::string& event, Json payload) = 0;
    virtual void emit_all(const std::string& event, Json payload) = 0;

    // Pops a menu up at the pointer over `window_label` and returns without waiting for a
    // choice; choices go to the menu handler. Fails when the window is missing or not shown, or
    // when the menu cannot take the pointer.
    virtual Result<void> popup_context_menu(const std::string& window_label,
                                            std::vector<ContextMenuItem> items) = 0;

    // Application.
    virtual std::optional<std::filesystem::path> data_dir() = 0;
    virtual std::optional<std::filesystem::path> cache_dir() = 0;
    virtual std::filesystem::path downloads_dir() = 0;
    // The pointer's position on screen, in physical pixels.
    virtual std::optional<Point> cursor_position() = 0;
    virtual void post_to_main(std::function<void()> work) = 0;
    virtual void spawn(std::function<void()> task) = 0;
    // Runs a long-lived loop (a poller, a watcher) on a thread of its own that the shell asks
    // to stop, and joins, when it shuts down: such loops may use the shell until their stop
    // is requested, never after. Nothing runs when no thread can be started.
    virtual void start_worker(std::function<void(std::stop_token)> body) = 0;
    virtual void quit() = 0;
};

}  // namespace vessaro::shell
