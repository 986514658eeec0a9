/*
 * Runs the application on GTK: it drives the GApplication, owns the windows, tracks their tab web
 * views and brings requests from other threads to the main thread. Startup builds the services,
 * the first command line opens the main window, and later ones become run events. Window queries
 * use MainThread::run_sync, whose caller waits, so their lambdas capture by reference; orders use
 * MainThread::post and carry copies, because the caller may have returned. Labels are looked up
 * when the task runs, since a window may have gone by then. Losing the last top-level window
 * quits, and on_shutdown then takes the services down in a fixed order.
 */
#include "shell/gtk_shell.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "shell/child_view.h"
#include "shell/main_thread.h"
#include "shell/native_web_view.h"
#include "shell/window_host.h"

namespace vessaro::shell {

namespace {

// Label rules shared by windows and web views: a label is what commands and events address,
// so it is kept to characters that need no escaping anywhere.
bool is_valid_label(const std::string& label) {
    // The limit counts bytes: a label of 256 passes and one of 257 does not.
    if (label.empty() || label.size() > 256) {
        return false;
    }
    for (const char c : label) {
        // The explicit ranges do not depend on the locale and reject every non-ASCII byte. "tab/7"
        // passes, while "tab 7" and "tab.7" fail.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '/' || c == ':';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Unwraps what run_sync returns, which is empty when the application has shut down and the work
// did not run. The caller then gets the type's default: has_window answers false, window_labels an
// empty list, and window_title nullopt, the same as for an unknown label.
template <typename T>
T or_default(std::optional<T> value) {
    return value ? std::move(*value) : T{};
}

}  // namespace

GtkShell::GtkShell(ApplicationSetup setup) : m_setup(std::move(setup)) {}

GtkShell::~GtkShell() {
    // The windows go while the application object still exists. `m_app` is null when `run` was
    // never called.
    m_windows.clear();
    if (m_app) {
        g_object_unref(m_app);
    }
}

int GtkShell::run(int argc, char** argv) {
    // With this flag GApplication hands the command line of every launch, the first included, to
    // "command-line" in the primary instance. "startup" comes before it, and only once.
    m_app = gtk_application_new(m_setup.app_id.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
    g_set_application_name(m_setup.display_name.c_str());
    g_signal_connect(m_app, "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(m_app, "command-line", G_CALLBACK(on_command_line), this);
    g_signal_connect(m_app, "shutdown", G_CALLBACK(on_shutdown), this);
    // Blocks until the application has quit, so on_shutdown is over when `m_relaunch` is read
    // below. In a later launch it returns the status that the running instance's on_command_line
    // gave.
    const int status = g_application_run(G_APPLICATION(m_app), argc, argv);
    if (m_relaunch) {
        // Replace this process with the installed program (the update, when one was installed);
        // the single-instance name was released when the application shut down.
        if (m_setup.relaunch_path.empty()) {
            std::fprintf(stderr, "relaunch failed: the program's path is not known\n");
        } else {
            // execv returns only when it fails, so the line after it needs no check, and the
            // process then ends with the ordinary status.
            execv(m_setup.relaunch_path.c_str(), argv);
            std::perror("relaunch failed");
        }
    }
    return status;
}

void GtkShell::on_startup(GApplication*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    // The main thread is attached first, before the services that are built below can hand it
    // work.
    MainThread::attach();
    // The order matters: the callback given to the contexts uses `m_downloads`, and the sign-in
    // windows are built on the contexts.
    shell->m_downloads = std::make_unique<EngineDownloads>(*shell);
    shell->m_contexts = std::make_unique<WebContexts>(
        shell->data_dir(), shell->cache_dir(),
        [shell](WebKitWebContext* context) { shell->m_downloads->watch(context); });
    shell->m_sign_in = std::make_unique<SignInWindows>(*shell->m_contexts);
    shell->install_menu_bar();
    // The handler is copied into the bridge's callback, which moves each request and reply on to
    // it. Without a handler the bridge still starts, with an empty callback.
    if (auto handler = shell->m_setup.on_command) {
        shell->m_bridge.start([shell, handler](CommandRequest request, CommandReply reply) {
            handler(shell->m_shell, std::move(request), std::move(reply));
        });
    } else {
        shell->m_bridge.start({});
    }
}

int GtkShell::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    int argc = 0;
    char** argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> args;
    // Argument 0 is the program's own name, so a plain launch leaves `args` empty, which is what
    // the tests below rely on.
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    g_strfreev(argv);
    const char* cwd_text = g_application_command_line_get_cwd(command_line);
    std::string cwd = cwd_text ? cwd_text : "";

    // Only the first command line opens the main window. Later launches arrive here too, in the
    // same process, and take the path after this block.
    if (!shell->m_started) {
        shell->m_started = true;
        // Web pages are shown only in the sandbox; without it the program says why and ends.
        // The engine's one-time set-up, in its first contexts, runs while the sandbox answers.
        auto sandbox_check = WebContexts::SandboxCheck::start();
        shell->m_contexts->chrome();
        if (shell->m_setup.spare_tab_store) {
            shell->m_contexts->tabs(*shell->m_setup.spare_tab_store);
        }
        // Waits for the answer to the check started above. A failure ends the program with status
        // 1 before start_main_window has created a window or a spare tab.
        if (auto sandbox = sandbox_check.result(); !sandbox) {
            std::fprintf(stderr,
                         "vessaro: web pages run only in a sandbox, which cannot start here: %s "
                         "(it needs bubblewrap, xdg-dbus-proxy and unprivileged user "
                         "namespaces)\n",
                         sandbox.error().c_str());
            g_application_quit(G_APPLICATION(shell->m_app));
            return 1;
        }
        bool tab_at_once = false;
        // Runs before the window is created. Its answer says whether a page opens in the first tab
        // at once, which sets the order of work in start_main_window; without the callback that
        // stays false.
        if (shell->m_setup.prepare_main_window) {
            tab_at_once = shell->m_setup.prepare_main_window(shell->m_setup.main_window, args, cwd);
        }
        shell->start_main_window(tab_at_once);
        // Sent after start_main_window, so the window is there to receive the arguments. They are
        // moved only now because prepare_main_window reads them first. A first launch without
        // arguments sends no event.
        if (!args.empty()) {
            shell->run_event(RunEvent{RunEvent::Arguments{std::move(args), std::move(cwd)}});
        }
        return 0;
    }
    // A later launch with arguments sends just the Arguments event; one without them, such as a
    // click on the program's icon, falls through to Reopen.
    if (!args.empty()) {
        shell->run_event(RunEvent{RunEvent::Arguments{std::move(args), std::move(cwd)}});
        return 0;
    }
    // Panels do not count: a parked one is mapped but far off-screen, and every panel belongs
    // to a window that counts on its own.
    bool any_visible = false;
    // A window counts when it is top-level, shown and not minimized. With one minimized window and
    // one visible panel, for example, Reopen carries false.
    for (const auto& [label, host] : shell->m_windows) {
        if (!host->attached_to() && gtk_widget_get_visible(GTK_WIDGET(host->window())) &&
            !host->is_minimized()) {
            any_visible = true;
        }
    }
    shell->run_event(RunEvent{RunEvent::Reopen{any_visible}});
    return 0;
}

void GtkShell::on_shutdown(GApplication*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    // Set before anything closes: create_window now refuses new windows, and window_destroyed
    // stops short of calling `quit` again when the last one goes.
    shell->m_quitting = true;
    // Downloads end with the program; their staging files go on the exit event.
    shell->m_downloads->cancel_all();
    // The exit event runs while the windows, the bridge and the runtime still exist, so its
    // handler can use them. It must come before MainThread::shut_down, after which run_sync calls
    // return empty.
    shell->run_event(RunEvent{RunEvent::Exit{}});
    // Release threads that wait on the main thread before joining them.
    MainThread::shut_down();
    shell->stop_workers();
    shell->m_bridge.stop();
    shell->m_runtime.shut_down();
    // The sign-in windows go before the browser windows, so window_destroyed finds `m_sign_in`
    // null and skips it. The contexts are not reset here and outlive the web views released below.
    shell->m_sign_in.reset();
    shell->m_spare_tab.reset();
    shell->m_windows.clear();
}

void GtkShell::start_main_window(bool tab_at_once) {
    // The first tab's web process starts beside the chrome's: before it when a page opens in
    // that tab at once, and otherwise once the chrome's page is on its way.
    const auto start_spare = [this] {
        if (m_setup.spare_tab_store) {
            m_spare_tab =
                SpareTab::start(m_contexts->tabs(*m_setup.spare_tab_store), m_setup.spare_tab_keep);
        }
    };
    // on_starting runs before any window exists and on_started once the main window does. If the
    // window cannot be created, on_started is not called and the application quits.
    if (m_setup.on_starting) {
        m_setup.on_starting(m_shell);
    }
    if (tab_at_once) {
        start_spare();
    }
    // This already runs on the main thread, so it relies on run_sync doing the work in place
    // there. The spec is passed by value and `m_setup` keeps its own.
    auto created = create_window(m_setup.main_window);
    if (!created) {
        std::fprintf(stderr, "cannot open the main window: %s\n", created.error().c_str());
        g_application_quit(G_APPLICATION(m_app));
        return;
    }
    if (!tab_at_once) {
        start_spare();
    }
    if (m_setup.on_started) {
        m_setup.on_started(m_shell);
    }
}

GObjectPtr<WebKitWebView> GtkShell::take_spare_tab(WebKitWebContext* context) {
    // An empty pointer means that no spare tab is held; otherwise SpareTab::take decides, given
    // the context the tab needs.
    return m_spare_tab ? m_spare_tab->take(context) : GObjectPtr<WebKitWebView>{};
}

void GtkShell::run_event(const RunEvent& event) {
    if (m_setup.on_run_event) {
        m_setup.on_run_event(m_shell, event);
    }
}

WindowHost* GtkShell::find_window(const std::string& label) {
    // The map owns the host and the result is borrowed. Call this on the main thread and look the
    // label up again in each task instead of keeping the pointer.
    auto found = m_windows.find(label);
    return found == m_windows.end() ? nullptr : found->second.get();
}

ChromeView* GtkShell::find_chrome_view(const std::string& label) {
    // A chrome view has no label of its own: it answers to its window's. That is why
    // add_child_web_view refuses a label that a window already carries.
    WindowHost* host = find_window(label);
    return host ? &host->chrome() : nullptr;
}

ChildView* GtkShell::find_child_view(const std::string& label) {
    // The map holds plain pointers that it does not own. child_view_destroyed takes an entry out
    // when its view goes, so that no lookup returns a dead one.
    auto found = m_child_views.find(label);
    return found == m_child_views.end() ? nullptr : found->second;
}

void GtkShell::window_destroyed(const std::string& label) {
    auto found = m_windows.find(label);
    if (found == m_windows.end()) {
        return;
    }
    // Tab web views die with their window's widgets; panels attached to it close with it, and
    // so does a sign-in window it owns.
    if (m_sign_in) {
        // The sign-in part is told while the owner's host still exists. The pointer is null before
        // startup and once on_shutdown has reset it.
        m_sign_in->owner_gone(label);
    }
    // The host leaves the map first, so lookups no longer find the window, but it stays alive in
    // this local until its panels are gone.
    auto host = std::move(found->second);
    m_windows.erase(found);
    // The labels are collected before anything is destroyed, because destroying a panel can bring
    // control back into this method and erase from `m_windows` during the loop.
    std::vector<std::string> attached;
    for (const auto& [other, window] : m_windows) {
        if (window->attached_to() == label) {
            attached.push_back(other);
        }
    }
    for (const auto& other : attached) {
        // Looked up again, since destroying an earlier panel may have removed this one as well.
        if (WindowHost* panel = find_window(other)) {
            gtk_widget_destroy(GTK_WIDGET(panel->window()));
        }
    }
    host.reset();
    if (m_quitting) {
        return;
    }
    // Panels cannot keep the program running: with only attached windows left, or none, it quits.
    const bool any_top_level =
        std::any_of(m_windows.begin(), m_windows.end(),
                    [](const auto& entry) { return !entry.second->attached_to().has_value(); });
    if (!any_top_level) {
        quit();
    }
}

void GtkShell::present_sign_in(SignInRequest request, SignInDone done) {
    MainThread::post([this, request = std::move(request), done = std::move(done)]() mutable {
        if (!m_sign_in) {
            return;
        }
        // The owner is looked up here, before `request` is moved into the call. A label that no
        // window carries gives the sign-in window no owner.
        WindowHost* owner = find_window(request.owner);
        m_sign_in->present(owner ? owner->window() : nullptr, std::move(request), std::move(done));
    });
}

void GtkShell::close_sign_in() {
    MainThread::post([this] {
        if (m_sign_in) {
            m_sign_in->close();
        }
    });
}

void GtkShell::child_view_destroyed(const std::string& label) {
    ChildView* view = find_child_view(label);
    if (!view) {
        return;
    }
    // Read before the entry is erased, because the test below needs to know what kind of view has
    // just gone.
    const bool was_private = view->is_private();
    m_child_views.erase(label);
    // A prompt shown for this view goes with it, so that it cannot wait for an answer on behalf of
    // a closed tab.
    m_prompts.dismiss(label);
    if (was_private) {
        // Looked at only when a private view closes, and after the erase, so the closing view does
        // not count itself. Of two private tabs, the first to close passes true and the second
        // false, which lets the private context go.
        const bool any_private =
            std::any_of(m_child_views.begin(), m_child_views.end(),
                        [](const auto& entry) { return entry.second->is_private(); });
        m_contexts->release_private_tabs_if_unused(any_private);
    }
}

void GtkShell::window_focus_changed(const std::string& label, bool focused) {
    // The window manager raises a window that takes the focus; the unmanaged panels attached
    // to it go back above it.
    if (focused) {
        for (const auto& [other, window] : m_windows) {
            if (window->attached_to() == label && !window->is_managed()) {
                window->raise();
            }
        }
    }
    // Sent for both gaining and losing the focus, after the panels have been put back in place.
    run_event(RunEvent{RunEvent::WindowFocus{label, focused}});
}

void GtkShell::owner_moved(const std::string& label, int dx, int dy) {
    for (const auto& [other, window] : m_windows) {
        if (window->attached_to() == label) {
            window->follow_owner(dx, dy);
        }
    }
}

// ---- Windows ----

bool GtkShell::has_window(const std::string& label) {
    return or_default(MainThread::run_sync([&] { return find_window(label) != nullptr; }));
}

std::vector<std::string> GtkShell::window_labels() {
    return or_default(MainThread::run_sync([&] {
        std::vector<std::string> labels;
        for (const auto& [label, host] : m_windows) {
            labels.push_back(label);
        }
        return labels;
    }));
}

std::optional<std::string> GtkShell::focused_window() {
    return or_default(MainThread::run_sync([&]() -> std::optional<std::string> {
        // At most one label is returned, that of the first window GTK reports as active. When none
        // is, `m_menu_window` answers, provided its window still exists; the label alone may
        // outlive it.
        for (const auto& [label, host] : m_windows) {
            if (gtk_window_is_active(host->window())) {
                return label;
            }
        }
        if (m_menu_window && find_window(*m_menu_window)) {
            return m_menu_window;
        }
        return std::nullopt;
    }));
}

Result<void> GtkShell::create_window(WindowSpec spec) {
    auto result = MainThread::run_sync([&]() -> Result<void> {
        // All checks run in the same main-thread task as the creation, so no other task can take
        // the label or close the owner in between.
        if (!is_valid_label(spec.label)) {
            return Error{"invalid window label " + spec.label};
        }
        if (find_window(spec.label)) {
            return Error{"a window labelled " + spec.label + " already exists"};
        }
        if (!m_app || m_quitting) {
            return Error{"the application is not running"};
        }
        if (spec.attach_to && !find_window(*spec.attach_to)) {
            return Error{"no window " + *spec.attach_to};
        }
        auto host = std::make_unique<WindowHost>(*this, spec);
        // Made transient before it is shown, so the window manager knows from the start which
        // window it belongs to. The lookup cannot fail here, having succeeded above in the same
        // task.
        if (spec.attach_to) {
            gtk_window_set_transient_for(host->window(), find_window(*spec.attach_to)->window());
        }
        // `host` is moved into the map on the next line. Registering comes before `show`, so
        // handlers that showing the window sets off can already find it by label.
        WindowHost* raw = host.get();
        m_windows.emplace(spec.label, std::move(host));
        raw->show();
        return {};
    });
    // There are two levels here: an empty outer result means that the work never ran, and the
    // inner one carries the checks' own error.
    return result ? std::move(*result) : Result<void>(Error{"the application has shut down"});
}

void GtkShell::close_window(const std::string& label) {
    MainThread::post([this, label] {
        if (WindowHost* host = find_window(label)) {
            // Asks instead of destroying, the same way `quit` does, so that the pages' unload
            // handlers get to run.
            host->request_close();
        }
    });
}

void GtkShell::set_window_size(const std::string& label, Size size, Unit unit) {
    MainThread::post([this, label, size, unit] {
        WindowHost* host = find_window(label);
        if (!host) {
            return;
        }
        // GTK sizes are logical pixels, so a physical size is divided by the window's scale
        // factor: 1600 by 1200 at scale 2 becomes 800 by 600. A logical size is divided by 1.
        const double scale =
            unit == Unit::Physical ? gtk_widget_get_scale_factor(GTK_WIDGET(host->window())) : 1.0;
        host->set_inner_size(window_extent(size.width / scale), window_extent(size.height / scale));
    });
}

void GtkShell::set_window_position(const std::string& label, Point position, Unit unit) {
    MainThread::post([this, label, position, unit] {
        WindowHost* host = find_window(label);
        // NaN and infinity have no screen coordinate, so such a position is ignored, just as an
        // unknown label is.
        if (!host || !std::isfinite(position.x) || !std::isfinite(position.y)) {
            return;
        }
        const double scale =
            unit == Unit::Physical ? gtk_widget_get_scale_factor(GTK_WIDGET(host->window())) : 1.0;
        gtk_window_move(host->window(), screen_coordinate(position.x / scale),
                        screen_coordinate(position.y / scale));
    });
}

void GtkShell::set_window_visible(const std::string& label, bool visible) {
    MainThread::post([this, label, visible] {
        if (WindowHost* host = find_window(label)) {
            gtk_widget_set_visible(GTK_WIDGET(host->window()), visible);
        }
    });
}

void GtkShell::focus_window(const std::string& label) {
    MainThread::post([this, label] {
        if (WindowHost* host = find_window(label)) {
            // Presenting also shows a hidden window and restores a minimized one before asking for
            // the focus.
            gtk_window_present(host->window());
        }
    });
}

void GtkShell::focus_chrome(const std::string& label) {
    MainThread::post([this, label] {
        if (WindowHost* host = find_window(label)) {
            gtk_window_present(host->window());
            // Presenting the window leaves the keyboard focus with whichever widget had it,
            // perhaps a tab, so the chrome's web view takes it explicitly.
            gtk_widget_grab_focus(GTK_WIDGET(host->chrome().web_view()));
        }
    });
}

void GtkShell::set_window_title(const std::string& label, const std::string& title) {
    MainThread::post([this, label, title] {
        if (WindowHost* host = find_window(label)) {
            gtk_window_set_title(host->window(), title.c_str());
        }
    });
}

std::optional<std::string> GtkShell::window_title(const std::string& label) {
    return or_default(MainThread::run_sync([&]() -> std::optional<std::string> {
        WindowHost* host = find_window(label);
        if (!host) {
            return std::nullopt;
        }
        // An untitled window gives an empty string; nullopt is kept for a window that does not
        // exist.
        const char* title = gtk_window_get_title(host->window());
        return std::string(title ? title : "");
    }));
}

std::optional<int> GtkShell::window_scale_factor(const std::string& label) {
    return or_default(MainThread::run_sync([&]() -> std::optional<int> {
        WindowHost* host = find_window(label);
        if (!host) {
            return std::nullopt;
        }
        return gtk_widget_get_scale_factor(GTK_WIDGET(host->window()));
    }));
}

std::optional<Point> GtkShell::window_inner_position(const std::string& label) {
    return or_default(MainThread::run_sync([&]() -> std::optional<Point> {
        WindowHost* host = find_window(label);
        // GTK creates the GdkWindow when the widget is realized. Before that there is no position
        // to report and the answer is nullopt.
        GdkWindow* window = host ? gtk_widget_get_window(GTK_WIDGET(host->window())) : nullptr;
        if (!window) {
            return std::nullopt;
        }
        int x = 0;
        int y = 0;
        gdk_window_get_origin(window, &x, &y);
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(host->window()));
        // GDK reports logical pixels and the result is physical: an origin of 100, 50 at scale 2
        // is returned as 200, 100.
        return Point{static_cast<double>(x * scale), static_cast<double>(y * scale)};
    }));
}

std::optional<Size> GtkShell::window_inner_size(const std::string& label) {
    return or_default(MainThread::run_sync([&]() -> std::optional<Size> {
        WindowHost* host = find_window(label);
        if (!host) {
            return std::nullopt;
        }
        // The window's single child is measured, which leaves out any title bar or shadow that GTK
        // draws itself. The result stays in logical pixels, unlike window_inner_position, so scale
        // one of them before combining the two.
        GtkWidget* content = gtk_bin_get_child(GTK_BIN(host->window()));
        GtkAllocation allocation;
        gtk_widget_get_allocation(content, &allocation);
        return Size{static_cast<double>(allocation.width), static_cast<double>(allocation.height)};
    }));
}

bool GtkShell::is_window_visible(const std::string& label) {
    return or_default(MainThread::run_sync([&] {
        WindowHost* host = find_window(label);
        // This is GTK's own visible flag, which stays set while a window is minimized.
        return host && gtk_widget_get_visible(GTK_WIDGET(host->window()));
    }));
}

// ---- Web views ----

Result<void> GtkShell::add_child_web_view(const std::string& window_label, ChildWebViewSpec spec) {
    auto result = MainThread::run_sync([&]() -> Result<void> {
        if (!is_valid_label(spec.label)) {
            return Error{"invalid web view label " + spec.label};
        }
        // Tabs and windows share one set of labels, because lookups that accept both kinds try the
        // tabs first and a duplicate would hide the chrome view.
        if (find_child_view(spec.label) || find_window(spec.label)) {
            return Error{"a web view labelled " + spec.label + " already exists"};
        }
        WindowHost* host = find_window(window_label);
        if (!host) {
            return Error{"no window " + window_label};
        }
        // Copied because `spec` is moved into the view on the next line, while the map still needs
        // the label.
        const std::string label = spec.label;
        ChildView* view = ChildView::create(*this, host->tab_layer(), std::move(spec));
        m_child_views.emplace(label, view);
        return {};
    });
    return result ? std::move(*result) : Result<void>(Error{"the application has shut down"});
}

bool GtkShell::has_web_view(const std::string& label) {
    return or_default(MainThread::run_sync(
        [&] { return find_child_view(label) != nullptr || find_chrome_view(label) != nullptr; }));
}

std::optional<std::string> GtkShell::web_view_url(const std::string& label) {
    return or_default(MainThread::run_sync([&]() -> std::optional<std::string> {
        WebKitWebView* web_view = nullptr;
        if (ChildView* child = find_child_view(label)) {
            web_view = child->web_view();
        } else if (ChromeView* chrome = find_chrome_view(label)) {
            web_view = chrome->web_view();
        }
        if (!web_view) {
            return std::nullopt;
        }
        // The engine has no address before the first load; that gives an empty string, while an
        // unknown label gives nullopt.
        const char* uri = webkit_web_view_get_uri(web_view);
        return std::string(uri ? uri : "");
    }));
}

void GtkShell::navigate(const std::string& label, const std::string& url) {
    MainThread::post([this, label, url] {
        // Only tabs are searched, so the label of a chrome view has no effect here; reload, close
        // and bounds work the same way.
        if (ChildView* view = find_child_view(label)) {
            view->load(url);
        }
    });
}

void GtkShell::reload(const std::string& label, bool bypass_cache) {
    MainThread::post([this, label, bypass_cache] {
        if (ChildView* view = find_child_view(label)) {
            if (bypass_cache) {
                webkit_web_view_reload_bypass_cache(view->web_view());
            } else {
                webkit_web_view_reload(view->web_view());
            }
        }
    });
}

void GtkShell::close_web_view(const std::string& label) {
    MainThread::post([this, label] {
        if (ChildView* view = find_child_view(label)) {
            view->close();
        }
    });
}

void GtkShell::set_web_view_bounds(const std::string& label, Rect bounds) {
    MainThread::post([this, label, bounds] {
        if (ChildView* view = find_child_view(label)) {
            view->set_bounds(bounds);
        }
    });
}

void GtkShell::open_inspector(const std::string& label) {
    with_native_web_view(label, [](WebKitWebView* web_view) {
        webkit_web_inspector_show(webkit_web_view_get_inspector(web_view));
    });
}

void GtkShell::with_native_web_view(const std::string& label,
                                    std::function<void(WebKitWebView*)> work) {
    // `work` runs later, on the main thread, and only when a tab or chrome view carries the label
    // at that moment. The pointer it receives is meant for use during the call.
    MainThread::post([this, label, work = std::move(work)] {
        if (ChildView* child = find_child_view(label)) {
            work(child->web_view());
        } else if (ChromeView* chrome = find_chrome_view(label)) {
            work(chrome->web_view());
        }
    });
}

namespace {

using ScriptCallback = std::function<void(Result<std::optional<std::string>>)>;

// Turns a script's value into JSON text; `undefined` (and functions) have none.
Result<std::optional<std::string>> script_value_to_json(JSCValue* value, GError* error) {
    // A null value means that the script failed, and the engine's message becomes the error.
    // Success without a JSON form is different: a result that holds nullopt.
    if (!value) {
        return Error{error ? error->message : "script failed"};
    }
    std::optional<std::string> text;
    if (!jsc_value_is_undefined(value)) {
        // The indent of 0 keeps the text on one line. The script `1 + 1` gives 2, the string a
        // gives "a" with its quotes, and `null` gives the text null, not nullopt.
        GCharPtr json(jsc_value_to_json(value, 0));
        if (json) {
            text = json.get();
        }
    }
    // The engine's finish calls hand over a reference to the value, and this function takes it
    // over from both callers below.
    g_object_unref(value);
    return text;
}

}  // namespace

void GtkShell::evaluate_script(const std::string& label, ScriptWorld world, std::string script,
                               ScriptCallback on_result) {
    with_native_web_view(
        label, [world, script = std::move(script),
                on_result = std::move(on_result)](WebKitWebView* web_view) mutable {
            // A null name selects the page's own world, where the script shares globals with the
            // page's scripts.
            const char* world_name = world == ScriptWorld::Shell ? kShellWorldName : nullptr;
            // With nobody listening, the script runs without a completion callback, and its value
            // and errors are dropped.
            if (!on_result) {
                webkit_web_view_evaluate_javascript(web_view, script.c_str(),
                                                    static_cast<gssize>(script.size()), world_name,
                                                    nullptr, nullptr, nullptr, nullptr);
                return;
            }
            // The C interface carries one plain pointer, so the callback moves to the heap. The
            // completion function takes ownership through its unique_ptr and frees it after the
            // call.
            auto* callback = new ScriptCallback(std::move(on_result));
            webkit_web_view_evaluate_javascript(
                web_view, script.c_str(), static_cast<gssize>(script.size()), world_name, nullptr,
                nullptr,
                +[](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<ScriptCallback> done(static_cast<ScriptCallback*>(data));
                    // `error` owns the message that script_value_to_json reads, so it has to live
                    // until that call has copied the text.
                    GErrorPtr error;
                    JSCValue* value = webkit_web_view_evaluate_javascript_finish(
                        WEBKIT_WEB_VIEW(source), result, error.out());
                    (*done)(script_value_to_json(value, error.get()));
                },
                callback);
        });
}

void GtkShell::call_async_function(const std::string& label, std::string body,
                                   ScriptCallback on_result) {
    with_native_web_view(label, [body = std::move(body), on_result = std::move(on_result)](
                                    WebKitWebView* web_view) mutable {
        auto* callback = new ScriptCallback(std::move(on_result));
        // `body` is the body of an async function, so it may use `await`, and a returned promise
        // is settled before the completion runs. The null arguments mean no parameters and the
        // page's own world.
        webkit_web_view_call_async_javascript_function(
            web_view, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr,
            nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<ScriptCallback> done(static_cast<ScriptCallback*>(data));
                GErrorPtr error;
                JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                    WEBKIT_WEB_VIEW(source), result, error.out());
                (*done)(script_value_to_json(value, error.get()));
            },
            callback);
    });
}

// ---- Events ----

void GtkShell::emit_to(const std::string& label, std::string_view event, Json payload) {
    // The event name arrives as a view into the caller's memory, so it is copied into a string
    // that the task owns.
    MainThread::post(
        [this, label, event = std::string(event), payload = std::move(payload)]() mutable {
            if (ChromeView* chrome = find_chrome_view(label)) {
                chrome->emit(event, std::move(payload));
            }
        });
}

void GtkShell::emit_all(std::string_view event, Json payload) {
    MainThread::post([this, event = std::string(event), payload = std::move(payload)] {
        for (const auto& [label, host] : m_windows) {
            // Unlike in emit_to, the payload is not moved, because the next window in the loop
            // needs it too.
            host->chrome().emit(event, payload);
        }
    });
}

// ---- Desktop services ----

std::optional<std::filesystem::path> GtkShell::data_dir() {
    // GLib follows the XDG settings, so this is usually ~/.local/share, with a directory named
    // after the application identifier below it.
    const char* base = g_get_user_data_dir();
    if (!base || !*base) {
        return std::nullopt;
    }
    return std::filesystem::path(base) / m_setup.app_id;
}

std::optional<std::filesystem::path> GtkShell::cache_dir() {
    const char* base = g_get_user_cache_dir();
    if (!base || !*base) {
        return std::nullopt;
    }
    return std::filesystem::path(base) / m_setup.app_id;
}

std::filesystem::path GtkShell::downloads_dir() {
    // GLib returns null when the desktop has no download directory configured; the fallback is
    // then Downloads in the home directory.
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
        return downloads;
    }
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

std::optional<Point> GtkShell::cursor_position() {
    return or_default(MainThread::run_sync([&]() -> std::optional<Point> {
        GdkDisplay* display = gdk_display_get_default();
        // Each step may yield null, and the chain carries that through: without a display, a seat
        // or a pointer the answer is nullopt.
        GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
        GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
        if (!pointer) {
            return std::nullopt;
        }
        int x = 0;
        int y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        GdkScreen* screen = gdk_display_get_default_screen(display);
        // The root window's scale turns GDK's logical position into physical pixels, the unit that
        // window_inner_position returns.
        const int scale = gdk_window_get_scale_factor(gdk_screen_get_root_window(screen));
        return Point{static_cast<double>(x * scale), static_cast<double>(y * scale)};
    }));
}

void GtkShell::post_to_main(std::function<void()> work) {
    MainThread::post(std::move(work));
}

void GtkShell::spawn(std::function<void()> task) {
    m_runtime.spawn(std::move(task));
}

void GtkShell::quit() {
    // Posted even when already on the main thread, so window_destroyed finishes its own clean-up
    // before this runs.
    MainThread::post([this] {
        if (!m_app) {
            return;
        }
        // Browser windows close first, through their pages' close requests (so their unload
        // handlers run); the last one to go quits the application again, from
        // `window_destroyed`.
        std::vector<WindowHost*> top_level;
        // Collected first, because a window that closes is erased from `m_windows`, which must not
        // happen under the loop. Panels are left out, since they close with their owner.
        for (const auto& [label, host] : m_windows) {
            if (!host->attached_to()) {
                top_level.push_back(host.get());
            }
        }
        if (top_level.empty()) {
            // This makes g_application_run end: on_shutdown runs, and then `run` returns.
            g_application_quit(G_APPLICATION(m_app));
            return;
        }
        for (WindowHost* host : top_level) {
            host->request_close();
        }
    });
}

Result<std::unique_ptr<Application>> build_application(ApplicationSetup setup) {
    // Checked before anything is built, so a bad identifier comes back as an error. The same
    // identifier also names the data and cache directories.
    if (!g_application_id_is_valid(setup.app_id.c_str())) {
        return Error{"invalid application identifier " + setup.app_id};
    }
    return std::unique_ptr<Application>(std::make_unique<GtkShell>(std::move(setup)));
}

void with_native_web_view(Application& application, const std::string& label,
                          std::function<void(WebKitWebView*)> work) {
    // For an Application that is not a GtkShell the cast gives null, and `work` is not called.
    if (auto* shell = dynamic_cast<GtkShell*>(&application)) {
        shell->with_native_web_view(label, std::move(work));
    }
}

}  // namespace vessaro::shell
