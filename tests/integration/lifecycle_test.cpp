// The browser program as a whole process: how it starts and how the user ends it.

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs a command to completion and returns its standard output, or nothing when it fails.
std::optional<std::string> run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const auto& arg : command) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    char* out = nullptr;
    int status = 0;
    if (!g_spawn_sync(nullptr, argv.data(), nullptr,
                      static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, &out, nullptr, &status, nullptr)) {
        return std::nullopt;
    }
    std::string text = out ? out : "";
    g_free(out);
    if (!g_spawn_check_wait_status(status, nullptr)) {
        return std::nullopt;
    }
    return text;
}

// Polls `condition` until it holds or the time runs out.
bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

class Browser {
public:
    Browser() {
        char* argv[] = {const_cast<char*>(VESSARO_BINARY), nullptr};
        GError* error = nullptr;
        if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                           &m_pid, &error)) {
            m_spawn_error = error ? error->message : "unknown error";
            g_clear_error(&error);
            m_pid = 0;
        }
    }
    ~Browser() {
        // Without a process there is nothing to end: kill(0, ...) would hit the whole group.
        if (m_pid > 0 && !m_exit_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool started() const { return m_pid > 0; }
    const std::string& spawn_error() const { return m_spawn_error; }

    // The X window id of the browser window titled `title`, once it is mapped.
    std::optional<std::string> wait_for_window(const std::string& title) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            auto found = run({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
            if (found && !found->empty()) {
                return found->substr(0, found->find('\n'));
            }
            std::this_thread::sleep_for(200ms);
        }
        return std::nullopt;
    }

    // The exit status once the process has ended, or nothing if it is still running.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (m_pid > 0 && !m_exit_status && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else {
                std::this_thread::sleep_for(50ms);
            }
        }
        return m_exit_status;
    }

    // Presses `key` in `window` until the program ends, and returns its exit status. A key that
    // arrives before the window's chrome page has loaded finds nothing to act on it, so it is
    // pressed again each second; the first press must reach the window.
    std::optional<int> press_until_exit(const std::string& window, const std::string& key) {
        if (!run({"xdotool", "windowactivate", "--sync", window, "key", key})) {
            ADD_FAILURE() << "xdotool could not press " << key << " in window " << window;
            return std::nullopt;
        }
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto status = wait_for_exit(1s)) {
                return status;
            }
            // Fails once the window is gone; the exit is then near.
            (void)run({"xdotool", "windowactivate", "--sync", window, "key", key});
        }
        return wait_for_exit(0ms);
    }

private:
    GPid m_pid = 0;
    std::string m_spawn_error;
    std::optional<int> m_exit_status;
};

std::filesystem::path data_dir() {
    return std::filesystem::path(g_get_user_data_dir()) / "com.vessaro.browser";
}

// The kinds the program itself journals at start-up, in order. The chrome's own records
// ("session_start" and the like) arrive whenever its page gets that far, so they are left out.
std::vector<std::string> journal_kinds() {
    std::vector<std::string> kinds;
    std::ifstream journal(data_dir() / "vessaro-diagnostics.jsonl");
    std::string line;
    while (std::getline(journal, line)) {
        const auto at = line.find("\"kind\":\"");
        if (at != std::string::npos) {
            const auto start = at + 8;
            auto kind = line.substr(start, line.find('"', start) - start);
            if (kind == "launch" || kind == "hard_exit") {
                kinds.push_back(std::move(kind));
            }
        }
    }
    return kinds;
}

TEST(Lifecycle, AKilledRunIsJournaledAsAHardExitAtTheNextLaunch) {
    std::filesystem::remove_all(data_dir());
    {
        Browser first;
        ASSERT_TRUE(first.started()) << first.spawn_error();
        ASSERT_TRUE(first.wait_for_window("Vessaro"));
        ASSERT_TRUE(std::filesystem::exists(data_dir() / "vessaro-session.lock"));
        // The destructor kills it: the sentinel stays behind.
    }
    EXPECT_TRUE(std::filesystem::exists(data_dir() / "vessaro-session.lock"));
    Browser second;
    ASSERT_TRUE(second.started()) << second.spawn_error();
    auto window = second.wait_for_window("Vessaro");
    ASSERT_TRUE(window);
    const std::vector<std::string> expected{"launch", "hard_exit", "launch"};
    EXPECT_TRUE(wait_until([&] { return journal_kinds() == expected; }, 15s))
        << testing::PrintToString(journal_kinds());
    EXPECT_EQ(second.press_until_exit(*window, "ctrl+q"), 0);
    // A clean exit removes the sentinel, so the next launch records no hard exit.
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "vessaro-session.lock"));
}

TEST(Lifecycle, ControlQEndsTheProgramCleanly) {
    Browser browser;
    ASSERT_TRUE(browser.started()) << browser.spawn_error();
    auto window = browser.wait_for_window("Vessaro");
    ASSERT_TRUE(window);
    EXPECT_EQ(browser.press_until_exit(*window, "ctrl+q"), 0);
}

TEST(Lifecycle, ClosingTheLastWindowEndsTheProgramCleanly) {
    Browser browser;
    ASSERT_TRUE(browser.started()) << browser.spawn_error();
    auto window = browser.wait_for_window("Vessaro");
    ASSERT_TRUE(window);
    // The window manager's close shortcut asks the window to close, as its close button does.
    EXPECT_EQ(browser.press_until_exit(*window, "alt+F4"), 0);
}

// Runs the browser where no user namespace can be made (inside a namespace that forbids more,
// as a user without privileges): the engine's sandbox cannot start there.
TEST(Lifecycle, WithoutItsSandboxTheProgramSaysWhyAndEnds) {
    const std::vector<std::string> confine = {
        "bwrap", "--dev-bind",       "/", "/", "--unshare-user", "--uid", "1000", "--gid",
        "1000",  "--disable-userns", "--"};
    auto confined = [&](std::vector<std::string> command) {
        command.insert(command.begin(), confine.begin(), confine.end());
        return command;
    };
    if (!run(confined({"true"}))) {
        GTEST_SKIP() << "bubblewrap cannot confine a program here";
    }
    ASSERT_FALSE(run(confined({"bwrap", "--dev-bind", "/", "/", "--unshare-pid", "--", "true"})))
        << "a sandbox still starts in the confinement";

    auto command = confined({VESSARO_BINARY});
    command.insert(command.begin(), {"timeout", "60"});
    std::vector<char*> argv;
    for (const auto& arg : command) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    char* errors = nullptr;
    int status = 0;
    ASSERT_TRUE(
        g_spawn_sync(nullptr, argv.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL),
                     nullptr, nullptr, nullptr, &errors, &status, nullptr));
    const std::string said = errors ? errors : "";
    g_free(errors);
    // It ends on its own with a failure status (not stopped by the engine, not by the timeout)
    // and one line that names the sandbox and the reason the sandbox program gave.
    ASSERT_TRUE(WIFEXITED(status)) << said;
    EXPECT_EQ(WEXITSTATUS(status), 1) << said;
    EXPECT_NE(
        said.find("vessaro: web pages run only in a sandbox, which cannot start here: bwrap:"),
        std::string::npos)
        << said;
}

}  // namespace
