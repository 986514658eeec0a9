// The browser exactly as the program builds it, with an observer added for the benchmarks that
// launch it. The browser itself has no benchmark hooks: the observer watches every web view's
// "load-changed" signal from outside, and opens tabs the way a page's link to a new window
// does, through the chrome's own "tab://open-new" event.
//
//   vessaro-bench-probe [--gpu=never|on-demand|always] [--no-spare-tab] [ADDRESS...]
//
// --no-spare-tab builds the browser without the spare tab web view it starts beside the first
// chrome, for measuring what that buys in the same run.
//
// The addresses after the options go to the browser's command line as the program's own
// arguments would: the first is the main window's first tab.
//
// Reports to the launcher (CLOCK_MONOTONIC nanoseconds): "main T" on entry, "loaded T" when
// the main window's chrome page has loaded, "painted T" when that page had its first
// contentful paint (the page's own paint timing, asked once it has loaded) followed by
// "chrome-timing DI DCL LOAD FCP" (the milliseconds from that page's navigation start to its DOM
// being interactive, its DOMContentLoaded, the end of its load event and that paint), "shown T
// URL" when
// a web view on a web page is first put on screen (mapped: a tab the chrome has claimed),
// "load-finished T URL" and then "page-loaded URL" whenever another page finishes loading. Reads
// lines from standard input: "open URL" opens a tab in the main window; the end of the input quits
// the browser.

#include <glib-unix.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"
#include "base/config.h"
#include "protocol/events.h"
#include "shell/application.h"
#include "shell/asset_scheme.h"
#include "support/launcher.h"

namespace vessaro::bench {

namespace {

constexpr const char* kMainWindow = "main";

shell::Shell* g_shell = nullptr;
bool g_chrome_loaded = false;
std::string g_input;

// The chrome page's first contentful paint on the wall clock (milliseconds since the epoch),
// then the page's own times of its DOM interactive, DOMContentLoaded, load end and that paint;
// empty when the page has no such paint within 5 s.
constexpr const char* kFirstContentfulPaint = R"(
    return await new Promise((resolve) => {
      setTimeout(() => resolve([]), 5000);
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          if (entry.name === 'first-contentful-paint') {
            const n = performance.getEntriesByType('navigation')[0];
            resolve([performance.timeOrigin + entry.startTime, n.domInteractive,
                     n.domContentLoadedEventStart, n.loadEventEnd, entry.startTime]);
          }
        }
      }).observe({type: 'paint', buffered: true});
    });)";

void report_first_paint(WebKitWebView* chrome) {
    webkit_web_view_call_async_javascript_function(
        chrome, kFirstContentfulPaint, -1, nullptr, nullptr, nullptr, nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer) {
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, nullptr);
            if (!value) {
                return;
            }
            std::vector<double> times;
            for (guint i = 0; i < 5; ++i) {
                JSCValue* item = jsc_value_object_get_property_at_index(value, i);
                if (jsc_value_is_number(item)) {
                    times.push_back(jsc_value_to_double(item));
                }
                g_object_unref(item);
            }
            g_object_unref(value);
            if (times.size() != 5) {
                return;
            }
            // The same moment on the monotonic clock the launcher measures with.
            const int64_t now_ns = monotonic_ns();
            const double ago_ms = static_cast<double>(g_get_real_time()) / 1000.0 - times[0];
            report_line("painted " + std::to_string(now_ns - static_cast<int64_t>(ago_ms * 1e6)));
            std::string line = "chrome-timing";
            for (size_t i = 1; i < times.size(); ++i) {
                line += " " + std::to_string(times[i]);
            }
            report_line(line);
        },
        nullptr);
}

gboolean on_map(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 1 || !WEBKIT_IS_WEB_VIEW(g_value_get_object(&values[0]))) {
        return TRUE;
    }
    const char* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(g_value_get_object(&values[0])));
    const std::string_view address = uri ? uri : "";
    if (address.starts_with("http://") || address.starts_with("https://")) {
        report_line("shown " + std::to_string(monotonic_ns()) + " " + std::string(address));
    }
    return TRUE;
}

gboolean on_load_changed(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 2 || g_value_get_enum(&values[1]) != WEBKIT_LOAD_FINISHED) {
        return TRUE;
    }
    auto* view = WEBKIT_WEB_VIEW(g_value_get_object(&values[0]));
    const char* uri = webkit_web_view_get_uri(view);
    const std::string_view address = uri ? uri : "";
    if (address.starts_with(shell::kAppOrigin)) {
        // The first built-in page to finish is the main window's chrome.
        if (!g_chrome_loaded) {
            g_chrome_loaded = true;
            report_line("loaded " + std::to_string(monotonic_ns()));
            report_first_paint(view);
        }
    } else {
        report_line("load-finished " + std::to_string(monotonic_ns()) + " " + std::string(address));
        report_line("page-loaded " + std::string(address));
    }
    return TRUE;
}

void run_command(const std::string& line) {
    constexpr std::string_view kOpen = "open ";
    if (line.starts_with(kOpen) && g_shell) {
        protocol::emit_to(g_shell->events, kMainWindow, protocol::events::kTabOpenNew,
                          Json(line.substr(kOpen.size())));
    }
}

gboolean on_input(gint descriptor, GIOCondition, gpointer) {
    char chunk[4096];
    const ssize_t got = read(descriptor, chunk, sizeof chunk);
    if (got <= 0) {
        if (g_shell) {
            g_shell->app.quit();
        }
        return G_SOURCE_REMOVE;
    }
    g_input.append(chunk, static_cast<size_t>(got));
    for (size_t end; (end = g_input.find('\n')) != std::string::npos;) {
        const std::string line = g_input.substr(0, end);
        g_input.erase(0, end + 1);
        run_command(line);
    }
    return G_SOURCE_CONTINUE;
}

int run(int argc, char** argv) {
    attach_report_channel();
    report_line("main " + std::to_string(monotonic_ns()));
    Config settings = config();
    bool spare_tab = true;
    // The program's name and the addresses, as the browser's command line.
    std::vector<char*> command_line = {argv[0]};
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (!argument.starts_with("-")) {
            command_line.insert(command_line.end(), argv + i, argv + argc);
            break;
        }
        if (argument == "--gpu=never") {
            settings.gpu_policy = GpuPolicy::Never;
        } else if (argument == "--gpu=on-demand") {
            settings.gpu_policy = GpuPolicy::OnDemand;
        } else if (argument == "--gpu=always") {
            settings.gpu_policy = GpuPolicy::Always;
        } else if (argument == "--no-spare-tab") {
            spare_tab = false;
        } else {
            std::fprintf(stderr,
                         "usage: vessaro-bench-probe [--gpu=never|on-demand|always] "
                         "[--no-spare-tab] [ADDRESS...]\n");
            return 2;
        }
    }
    set_config(std::move(settings));

    auto setup = app::make_application_setup();
    if (!spare_tab) {
        setup.spare_tab_store.reset();
    }
    auto started = std::move(setup.on_started);
    setup.on_started = [started](shell::Shell& shell) {
        if (started) {
            started(shell);
        }
        g_shell = &shell;
        // The chrome web view has just been told to load its page; the load cannot finish
        // before the main loop runs again, so the observer is in place in time.
        g_signal_add_emission_hook(g_signal_lookup("load-changed", WEBKIT_TYPE_WEB_VIEW), 0,
                                   on_load_changed, nullptr, nullptr);
        g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, on_map, nullptr,
                                   nullptr);
        g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                      on_input, nullptr);
    };
    auto application = shell::build_application(std::move(setup));
    if (!application) {
        std::fprintf(stderr, "cannot build the browser: %s\n", application.error().c_str());
        return 1;
    }
    const int count = static_cast<int>(command_line.size());
    command_line.push_back(nullptr);
    return (*application)->run(count, command_line.data());
}

}  // namespace

}  // namespace vessaro::bench

int main(int argc, char** argv) {
    return vessaro::bench::run(argc, argv);
}
