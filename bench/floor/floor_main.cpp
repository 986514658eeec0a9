// The floor the benchmarks compare the browser with: a bare GTK window holding WebKitGTK web
// views and nothing else — no application object, no bridge, no menus, no journal. Whatever
// the browser costs beyond this program is the browser's own doing.
//
//   vessaro-bench-floor [--page=chrome|minimal|none|URL] [--gpu=never|on-demand|always]
//                       [--cache-model=document-viewer|web-browser] [--sandbox] [--dist=DIR]
//
// --page=chrome opens a web view on the browser's own built chrome page (the Vite output in the
// build tree), served through a scheme of this program as the browser serves it from its
// compiled-in assets; --page=minimal on a small static page; --page=URL (http or https) on that
// address; --page=none opens none. --sandbox runs the web processes in the engine's sandbox, as
// the browser always does. Each line
// "open URL" on standard input adds a web view for that address, all of them in one shared web
// context and one window: the newest is shown, the others are parked off-screen as the browser
// parks background tabs. The end of the input quits.
//
// Reports to the launcher: "main T" on entry and "loaded T" when the first load finishes
// (CLOCK_MONOTONIC nanoseconds), and "load-finished T URL" then "page-loaded URL" for every
// finished load.

#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/launcher.h"

namespace vessaro::bench {

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 820;
// Where background views wait, as the browser parks them: far off-screen but still mapped,
// so their pages run as they would in a background tab.
constexpr int kParked = -20000;

constexpr std::string_view kMinimalPage =
    "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Floor</title></head>"
    "<body><h1>Floor</h1><p>A small static page.</p></body></html>";

struct Options {
    std::string page = "minimal";
    WebKitHardwareAccelerationPolicy gpu = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
    WebKitCacheModel cache_model = WEBKIT_CACHE_MODEL_WEB_BROWSER;
    bool sandbox = false;
    std::string dist = VESSARO_BENCH_CHROME_DIST;
};

struct State {
    Options options;
    WebKitWebContext* context = nullptr;
    WebKitSettings* settings = nullptr;
    GtkWidget* layer = nullptr;
    std::vector<GtkWidget*> views;
    bool loaded = false;
    std::string input;
};

bool is_web_address(std::string_view page) {
    return page.starts_with("http://") || page.starts_with("https://");
}

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        const auto value = [&argument](std::string_view name) -> std::optional<std::string> {
            if (argument.starts_with(name)) {
                return std::string(argument.substr(name.size()));
            }
            return std::nullopt;
        };
        if (auto page = value("--page=")) {
            options.page = *page;
        } else if (auto gpu = value("--gpu=")) {
            if (*gpu == "never") {
                options.gpu = WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
            } else if (*gpu == "always") {
                options.gpu = WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS;
            } else if (*gpu == "on-demand") {
                options.gpu = WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND;
            } else {
                return false;
            }
        } else if (auto model = value("--cache-model=")) {
            if (*model == "document-viewer") {
                options.cache_model = WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER;
            } else if (*model == "web-browser") {
                options.cache_model = WEBKIT_CACHE_MODEL_WEB_BROWSER;
            } else {
                return false;
            }
        } else if (argument == "--sandbox") {
            options.sandbox = true;
        } else if (auto dist = value("--dist=")) {
            options.dist = *dist;
        } else {
            return false;
        }
    }
    return options.page == "chrome" || options.page == "minimal" || options.page == "none" ||
           is_web_address(options.page);
}

const char* content_type_for(std::string_view path) {
    if (path.ends_with(".html")) {
        return "text/html; charset=utf-8";
    }
    if (path.ends_with(".js")) {
        return "text/javascript; charset=utf-8";
    }
    if (path.ends_with(".css")) {
        return "text/css; charset=utf-8";
    }
    if (path.ends_with(".svg")) {
        return "image/svg+xml";
    }
    if (path.ends_with(".png")) {
        return "image/png";
    }
    return "application/octet-stream";
}

void respond(WebKitURISchemeRequest* request, GBytes* bytes, const char* type) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(bytes)),
                                     type);
    g_object_unref(stream);
}

// Serves "floor://app/…": the minimal page, or files of the chrome's build output.
void serve(WebKitURISchemeRequest* request, gpointer data) {
    const auto* state = static_cast<const State*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") {
        path = "/index.html";
    }
    if (state->options.page == "minimal") {
        GBytes* bytes = g_bytes_new_static(kMinimalPage.data(), kMinimalPage.size());
        respond(request, bytes, "text/html; charset=utf-8");
        g_bytes_unref(bytes);
        return;
    }
    gchar* contents = nullptr;
    gsize length = 0;
    const std::string file = state->options.dist + path;
    if (path.find("..") != std::string::npos ||
        !g_file_get_contents(file.c_str(), &contents, &length, nullptr)) {
        GError* error =
            g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", path.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    GBytes* bytes = g_bytes_new_take(contents, length);
    respond(request, bytes, content_type_for(path));
    g_bytes_unref(bytes);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* state = static_cast<State*>(data);
    if (event != WEBKIT_LOAD_FINISHED) {
        return;
    }
    const std::string now = std::to_string(monotonic_ns());
    if (!state->loaded) {
        state->loaded = true;
        report_line("loaded " + now);
    }
    const std::string uri = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
    report_line("load-finished " + now + " " + uri);
    report_line("page-loaded " + uri);
}

// Adds a web view on `url` in front and parks the others.
void open_view(State& state, const std::string& url) {
    for (GtkWidget* view : state.views) {
        gtk_fixed_move(GTK_FIXED(state.layer), view, kParked, kParked);
    }
    auto* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state.context,
                                         "settings", state.settings, nullptr));
    gtk_widget_set_size_request(view, kWidth, kHeight);
    gtk_fixed_put(GTK_FIXED(state.layer), view, 0, 0);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &state);
    gtk_widget_show(view);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url.c_str());
    state.views.push_back(view);
}

gboolean on_input(gint descriptor, GIOCondition, gpointer data) {
    auto* state = static_cast<State*>(data);
    char chunk[4096];
    const ssize_t got = read(descriptor, chunk, sizeof chunk);
    if (got <= 0) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    state->input.append(chunk, static_cast<size_t>(got));
    for (size_t end; (end = state->input.find('\n')) != std::string::npos;) {
        const std::string line = state->input.substr(0, end);
        state->input.erase(0, end + 1);
        if (line.starts_with("open ")) {
            open_view(*state, line.substr(5));
        }
    }
    return G_SOURCE_CONTINUE;
}

int run(int argc, char** argv) {
    attach_report_channel();
    report_line("main " + std::to_string(monotonic_ns()));
    State state;
    if (!parse_options(argc, argv, state.options)) {
        std::fprintf(stderr,
                     "usage: vessaro-bench-floor [--page=chrome|minimal|none|URL] "
                     "[--gpu=never|on-demand|always] [--cache-model=document-viewer|web-browser] "
                     "[--sandbox] [--dist=DIR]\n");
        return 2;
    }
    gtk_init(&argc, &argv);

    state.context = webkit_web_context_new();
    webkit_web_context_set_cache_model(state.context, state.options.cache_model);
    webkit_web_context_set_sandbox_enabled(state.context, state.options.sandbox);
    webkit_web_context_register_uri_scheme(state.context, "floor", serve, &state, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(
        webkit_web_context_get_security_manager(state.context), "floor");
    state.settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(state.settings, state.options.gpu);

    // Our own reference keeps the window valid until the end, even if it was closed.
    GtkWidget* window = GTK_WIDGET(g_object_ref(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
    gtk_window_set_title(GTK_WINDOW(window), "Floor");
    gtk_window_set_default_size(GTK_WINDOW(window), kWidth, kHeight);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    state.layer = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window), state.layer);
    gtk_widget_show_all(window);
    if (is_web_address(state.options.page)) {
        open_view(state, state.options.page);
    } else if (state.options.page != "none") {
        open_view(state, "floor://app/index.html");
    }
    g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input,
                  &state);

    gtk_main();
    gtk_widget_destroy(window);
    g_object_unref(window);
    g_object_unref(state.settings);
    g_object_unref(state.context);
    return 0;
}

}  // namespace

}  // namespace vessaro::bench

int main(int argc, char** argv) {
    return vessaro::bench::run(argc, argv);
}
