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
// the main window's chrome page has loaded, "load-finished T URL" and then "page-loaded URL"
// whenever another page finishes loading. Reads lines from standard input: "open URL" opens a
// tab in the main window; the end of the input quits the browser.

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
