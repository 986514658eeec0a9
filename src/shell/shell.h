#pragma once

// The platform the browser runs on, by capability: windows, web views, events to chrome web
// views, desktop services, threads, HTTP, content filters and website data, each a small
// toolkit-free interface of its own (windows.h, web_views.h, events.h, app_services.h,
// threads.h, http.h, content_filters.h, website_data.h, sign_in.h), so that subsystem code and its
// tests use them without GTK. `Shell` bundles them for the code that needs several.
//
// Every method may be called from any thread. Operations that change a window or a web view
// are queued to the main thread in the order they are issued; queries and operations that
// return a result run on the main thread and wait for it (directly when already there).

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/app_services.h"
#include "shell/content_filters.h"
#include "shell/events.h"
#include "shell/http.h"
#include "shell/sign_in.h"
#include "shell/threads.h"
#include "shell/web_views.h"
#include "shell/website_data.h"
#include "shell/windows.h"

namespace vessaro::shell {

// The platform's capabilities, as references to the objects that provide them.
struct Shell {
    Windows& windows;
    WebViews& web_views;
    Events& events;
    AppServices& app;
    Threads& threads;
    Http& http;
    ContentFilters& filters;
    WebsiteData& website_data;
    SignIn& sign_in;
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
    // Accelerator in "CmdOrCtrl+Shift+N" notation; CmdOrCtrl is Control here. The menu shows
    // this one.
    std::string accelerator;
    // Further accelerators for the same item, in the same notation; they work without showing.
    std::vector<std::string> more_accelerators = {};
};

struct Submenu {
    std::string title;
    std::vector<MenuItem> items;
};

}  // namespace vessaro::shell
