#include "app/run.h"

#include <gio/gio.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/browser.h"
#include "app/command.h"
#include "app/launch_arguments.h"
#include "app/lifecycle.h"
#include "app/menu_bar.h"
#include "base/app_info.h"
#include "base/clock.h"
#include "base/config.h"
#include "base/labels.h"
#include "shell/application.h"
#include "shell/http.h"
#include "tabs/tab_commands.h"
#include "updater/updater.h"
#include "windows/browser_windows.h"

extern "C" {
void vessaro_chrome_assets_register_resource(void);
void vessaro_page_scripts_register_resource(void);
}

namespace vessaro::app {

namespace {

constexpr size_t kContextStackSize = 8 * 1024 * 1024;

// Holds the one `Browser`, built over the platform on first use from whichever thread that is,
// and the early tab the command line planned for the main window (main thread only).
class BrowserState {
public:
    Browser& over(shell::Shell platform) {
        std::call_once(m_built, [&] { m_browser = std::make_unique<Browser>(platform); });
        return *m_browser;
    }

    std::optional<tabs::EarlyTab> early_tab;

private:
    std::once_flag m_built;
    std::unique_ptr<Browser> m_browser;
};

// Everything the application is built from: identity, the configured window, the access
// rule and the compiled-in assets.
struct AppContext {
    shell::WindowSpec main_window;
    shell::BridgeAccessRule bridge_access;
};

AppContext build_context() {
    vessaro_chrome_assets_register_resource();
    vessaro_page_scripts_register_resource();
    if (!g_resources_get_info("/com/vessaro/browser/chrome/index.html",
                              G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr, nullptr)) {
        throw std::runtime_error("the built-in chrome assets are missing index.html");
    }
    AppContext context;
    context.main_window = windows::browser_window_spec("main", std::string(kProductName), "");
    context.bridge_access = [](const std::string& label) { return labels::is_chrome_label(label); };
    return context;
}

// Builds the context on a thread of its own with a large stack and waits for it. A failure
// there ends the process with status 101, as an uncaught failure in a worker would.
AppContext build_context_on_large_stack() {
    struct Job {
        std::optional<AppContext> context;
        std::string failure;
    } job;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kContextStackSize);
    pthread_t thread;
    const int started = pthread_create(
        &thread, &attributes,
        +[](void* data) -> void* {
            auto* work = static_cast<Job*>(data);
            try {
                work->context = build_context();
            } catch (const std::exception& error) {
                work->failure = error.what();
            } catch (...) {
                work->failure = "unknown failure";
            }
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        job.failure = "cannot start the context thread";
    } else {
        pthread_join(thread, nullptr);
    }
    if (!job.context) {
        std::fprintf(stderr, "Vessaro: building the application context failed: %s\n",
                     job.failure.c_str());
        std::exit(101);
    }
    return std::move(*job.context);
}

}  // namespace

shell::ApplicationSetup make_application_setup(const StartOptions& options) {
    shell::ApplicationSetup setup;
    setup.app_id = std::string(kAppId);
    setup.display_name = std::string(kProductName);
    setup.version = std::string(kVersion);
    setup.description = std::string(kPackageDescription);

    // The browser's state is built over the platform the first time the shell hands it work
    // (start-up, a command, a run or menu event) and lives as long as the setup's hooks, that
    // is until the shell has stopped its workers and its delivery thread.
    auto state = std::make_shared<BrowserState>();

    // Services, in this order: the updater, then process control (which the shell provides).
    // A relaunch starts the file the updater installs to, as resolved now, at start-up.
    updater::UpdaterSettings updater_settings = updater::settings_from_config(config());
    setup.relaunch_path = updater_settings.install_path;
    setup.updater = updater::make_updater(std::move(updater_settings), shell::make_http());

    setup.prepare_main_window = [state](shell::WindowSpec& main_window,
                                        std::vector<std::string>& args, const std::string& cwd) {
        state->early_tab = seed_main_window(main_window, args, cwd, now_ms());
        return state->early_tab.has_value();
    };
    // The main window's first tab, restored or given on the command line, is a tab of the
    // shared persistent store.
    setup.spare_tab_store = tabs::persistent_store_id();
    setup.on_starting = [state, keep = options.early_tab_keep](shell::Shell& shell) {
        on_starting(state->over(shell), state->early_tab, keep);
    };
    setup.on_started = [state](shell::Shell& shell) { on_started(state->over(shell)); };
    setup.on_run_event = [state](shell::Shell& shell, const shell::RunEvent& event) {
        on_run_event(state->over(shell), event);
    };
    setup.on_command = [state](shell::Shell& shell, shell::CommandRequest request,
                               shell::CommandReply reply) {
        dispatch(state->over(shell), std::move(request), std::move(reply));
    };
    setup.build_menu = [](shell::Shell&) { return build_menu(); };
    setup.on_menu_action = on_menu_action;

    AppContext context = build_context_on_large_stack();
    setup.main_window = std::move(context.main_window);
    setup.bridge_access = std::move(context.bridge_access);
    return setup;
}

int run(int argc, char** argv) {
    auto application = shell::build_application(make_application_setup());
    if (!application) {
        std::fprintf(stderr, "error while building Vessaro Browser: %s\n",
                     application.error().c_str());
        return 1;
    }
    return (*application)->run(argc, argv);
}

}  // namespace vessaro::app
