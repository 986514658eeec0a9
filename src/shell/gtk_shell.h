#pragma once

// The shell over GTK 3 and WebKitGTK. Internal to src/shell.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "shell/application.h"
#include "shell/async_runtime.h"
#include "shell/command_bridge.h"
#include "shell/engine_downloads.h"
#include "shell/page_scripts.h"
#include "shell/prompt_dialogs.h"
#include "shell/sign_in_window.h"
#include "shell/spare_tab.h"
#include "shell/web_contexts.h"

namespace vessaro::shell {

class WindowHost;
class ChildView;
class ChromeView;

class GtkShell final : public Windows,
                       public WebViews,
                       public Events,
                       public AppServices,
                       public Threads,
                       public ContentFilters,
                       public WebsiteData,
                       public SignIn,
                       public Application {
public:
    explicit GtkShell(ApplicationSetup setup);
    ~GtkShell() override;

    // Application.
    Shell& shell() override { return m_shell; }
    int run(int argc, char** argv) override;

    // Windows.
    bool has_window(const std::string& label) override;
    std::vector<std::string> window_labels() override;
    std::optional<std::string> focused_window() override;
    Result<void> create_window(WindowSpec spec) override;
    void close_window(const std::string& label) override;
    void set_window_size(const std::string& label, Size size, Unit unit) override;
    void set_window_position(const std::string& label, Point position, Unit unit) override;
    void set_window_visible(const std::string& label, bool visible) override;
    void focus_window(const std::string& label) override;
    void focus_chrome(const std::string& label) override;
    void set_window_title(const std::string& label, const std::string& title) override;
    std::optional<std::string> window_title(const std::string& label) override;
    std::optional<int> window_scale_factor(const std::string& label) override;
    std::optional<Point> window_inner_position(const std::string& label) override;
    std::optional<Size> window_inner_size(const std::string& label) override;
    bool is_window_visible(const std::string& label) override;

    // Web views.
    Result<void> add_child_web_view(const std::string& window_label,
                                    ChildWebViewSpec spec) override;
    bool has_web_view(const std::string& label) override;
    std::optional<std::string> web_view_url(const std::string& label) override;
    void navigate(const std::string& label, const std::string& url) override;
    void reload(const std::string& label, bool bypass_cache) override;
    void close_web_view(const std::string& label) override;
    void set_web_view_bounds(const std::string& label, Rect bounds) override;
    void open_inspector(const std::string& label) override;
    void evaluate_script(
        const std::string& label, ScriptWorld world, std::string script,
        std::function<void(Result<std::optional<std::string>>)> on_result) override;
    void call_async_function(const std::string& label, std::string body,
                             std::function<void(ScriptResult)> on_result) override;
    // In web_view_operations.cpp.
    void park_web_view(const std::string& label) override;
    void go_back(const std::string& label) override;
    void go_forward(const std::string& label) override;
    void set_zoom(const std::string& label, double level) override;
    void focus_web_view(const std::string& label) override;
    void set_user_agent(const std::string& label, const std::string& user_agent) override;
    void set_under_page_color(const std::string& label, Rgb color) override;
    void allow_element_fullscreen(const std::string& label) override;
    void find_in_page(const std::string& label, FindRequest request,
                      std::function<void(bool found)> on_done) override;
    void print_page(const std::string& label) override;
    std::string_view page_script(std::string_view name) override;

    // Events.
    void emit_to(const std::string& label, std::string_view event, Json payload) override;
    void emit_all(std::string_view event, Json payload) override;

    // Windows: the pointer and context menus.
    std::optional<Point> cursor_position() override;
    Result<void> popup_context_menu(const std::string& window_label,
                                    std::vector<ContextMenuItem> items) override;
    // In prompt_dialogs.cpp.
    void show_prompt(const std::string& web_view_label, PermissionPrompt prompt,
                     std::function<void(bool allowed)> on_answer) override;
    void dismiss_prompts(const std::string& web_view_label) override;

    // Desktop services.
    std::optional<std::filesystem::path> data_dir() override;
    std::optional<std::filesystem::path> cache_dir() override;
    std::filesystem::path downloads_dir() override;
    void open_uri_externally(const std::string& uri) override;
    void quit() override;

    // Threads.
    void post_to_main(std::function<void()> work) override;
    void spawn(std::function<void()> task) override;
    void start_worker(std::function<void(std::stop_token)> body) override;

    // Content filters; in content_filter_store.cpp.
    void prepare_filter(std::string identifier, std::string json_rules,
                        std::function<void(Result<void>)> done) override;
    void remove_stored_filters(std::string prefix, std::string keep) override;
    void set_web_view_filter(const std::string& label,
                             std::optional<std::string> identifier) override;
    // The filter prepared under `identifier`, or null; main thread only.
    WebKitUserContentFilter* content_filter(const std::string& identifier);

    // Website data; in website_data_store.cpp.
    void remove_site_data(DataStore store, DataKinds kinds,
                          std::function<bool(const std::string& name)> matches,
                          std::function<void()> done) override;
    void clear_store(DataStore store, std::function<void()> done) override;

    // The sign-in window; in sign_in_window.cpp's owner, gtk_shell.cpp.
    void present_sign_in(SignInRequest request, SignInDone done) override;
    void close_sign_in() override;

    // Runs a closure with the engine's web view on the main thread; it is not called when no
    // web view has the label.
    void with_native_web_view(const std::string& label, std::function<void(WebKitWebView*)> work);

    // For the shell's own parts, main thread only.
    const ApplicationSetup& setup() const { return m_setup; }
    GtkApplication* gtk_app() const { return m_app; }
    WebContexts& contexts() { return *m_contexts; }
    // The spare tab web view, when it is still waiting and of `context` (see SpareTab).
    GObjectPtr<WebKitWebView> take_spare_tab(WebKitWebContext* context);
    bool spare_tab_waiting() const { return m_spare_tab && m_spare_tab->waiting(); }
    WindowHost* find_window(const std::string& label);
    ChromeView* find_chrome_view(const std::string& label);
    ChildView* find_child_view(const std::string& label);
    void window_destroyed(const std::string& label);
    void child_view_destroyed(const std::string& label);
    void window_focus_changed(const std::string& label, bool focused);
    // A top-level window moved; the panels attached to it follow.
    void owner_moved(const std::string& label, int dx, int dy);
    // A message from a chrome web view's bridge script; `reply` answers it.
    void bridge_message(ChromeView& view, const std::string& text,
                        std::function<void(std::string)> reply);
    void menu_activated(const std::string& id);
    // An entry of a context menu shown over `window` was chosen.
    void context_menu_activated(const std::string& window, const std::string& id);

private:
    static void on_startup(GApplication* app, gpointer self);
    static int on_command_line(GApplication* app, GApplicationCommandLine* command_line,
                               gpointer self);
    static void on_shutdown(GApplication* app, gpointer self);
    void start_main_window(bool tab_at_once);
    void install_menu_bar();
    void run_event(const RunEvent& event);
    void handle_shell_request(ChromeView& view, const std::string& name, const Json& args,
                              std::function<void(Result<Json>)> reply);

    ApplicationSetup m_setup;
    std::shared_ptr<Http> m_http = make_http();
    Shell m_shell{*this, *this, *this, *this, *this, *m_http, *this, *this, *this};
    PageScripts m_page_scripts;
    GtkApplication* m_app = nullptr;
    std::unique_ptr<EngineDownloads> m_downloads;
    std::unique_ptr<WebContexts> m_contexts;
    CommandBridge m_bridge;
    AsyncRuntime m_runtime{2};
    std::map<std::string, std::unique_ptr<WindowHost>> m_windows;
    std::map<std::string, ChildView*> m_child_views;
    PromptDialogs m_prompts;
    std::unique_ptr<SignInWindows> m_sign_in;
    std::unique_ptr<SpareTab> m_spare_tab;
    // Long-lived loops of subsystems, stopped and joined at shutdown.
    struct Worker {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void stop_workers();
    std::mutex m_workers_mutex;
    std::list<Worker> m_workers;
    bool m_workers_stopped = false;
    // The content filter store in the cache directory, made on first use, and the filters
    // prepared from it by identifier; main thread only.
    GObjectPtr<WebKitUserContentFilterStore> m_filter_store;
    std::map<std::string, std::shared_ptr<WebKitUserContentFilter>> m_filters;
    WebKitUserContentFilterStore* filter_store();
    // Print settings carry over from one print dialog to the next.
    GObjectPtr<GtkPrintSettings> m_print_settings;
    // While a context menu's choice is handled: the window the menu was shown over. The menu's
    // grab takes the focus from that window, yet to the user it still has it.
    std::optional<std::string> m_menu_window;
    bool m_started = false;
    bool m_relaunch = false;
    bool m_quitting = false;
};

}  // namespace vessaro::shell
