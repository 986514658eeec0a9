// The browser program as a whole process: how it starts and how the user ends it.

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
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

class Browser {
public:
    Browser() {
        char* argv[] = {const_cast<char*>(VESSARO_BINARY), nullptr};
        g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &m_pid,
                      nullptr);
    }
    ~Browser() {
        if (!m_exit_status) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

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
        while (!m_exit_status && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            } else {
                std::this_thread::sleep_for(50ms);
            }
        }
        return m_exit_status;
    }

private:
    GPid m_pid = 0;
    std::optional<int> m_exit_status;
};

std::filesystem::path data_dir() {
    return std::filesystem::path(g_get_user_data_dir()) / "com.vessaro.browser";
}

std::vector<std::string> journal_kinds() {
    std::vector<std::string> kinds;
    std::ifstream journal(data_dir() / "vessaro-diagnostics.jsonl");
    std::string line;
    while (std::getline(journal, line)) {
        const auto at = line.find("\"kind\":\"");
        if (at != std::string::npos) {
            const auto start = at + 8;
            kinds.push_back(line.substr(start, line.find('"', start) - start));
        }
    }
    return kinds;
}

TEST(Lifecycle, AKilledRunIsJournaledAsAHardExitAtTheNextLaunch) {
    std::filesystem::remove_all(data_dir());
    {
        Browser first;
        ASSERT_TRUE(first.wait_for_window("Vessaro"));
        ASSERT_TRUE(std::filesystem::exists(data_dir() / "vessaro-session.lock"));
        // The destructor kills it: the sentinel stays behind.
    }
    EXPECT_TRUE(std::filesystem::exists(data_dir() / "vessaro-session.lock"));
    Browser second;
    auto window = second.wait_for_window("Vessaro");
    ASSERT_TRUE(window);
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(journal_kinds(), (std::vector<std::string>{"launch", "hard_exit", "launch"}));
    ASSERT_TRUE(run({"xdotool", "windowactivate", "--sync", *window, "key", "ctrl+q"}));
    EXPECT_EQ(second.wait_for_exit(10s), 0);
    // A clean exit removes the sentinel, so the next launch records no hard exit.
    EXPECT_FALSE(std::filesystem::exists(data_dir() / "vessaro-session.lock"));
}

TEST(Lifecycle, ControlQEndsTheProgramCleanly) {
    Browser browser;
    auto window = browser.wait_for_window("Vessaro");
    ASSERT_TRUE(window);
    // Give the chrome page a moment so that the key reaches a settled window.
    std::this_thread::sleep_for(1s);
    ASSERT_TRUE(run({"xdotool", "windowactivate", "--sync", *window, "key", "ctrl+q"}));
    EXPECT_EQ(browser.wait_for_exit(10s), 0);
}

TEST(Lifecycle, ClosingTheLastWindowEndsTheProgramCleanly) {
    Browser browser;
    auto window = browser.wait_for_window("Vessaro");
    ASSERT_TRUE(window);
    std::this_thread::sleep_for(1s);
    // The window manager's close shortcut asks the window to close, as its close button does.
    ASSERT_TRUE(run({"xdotool", "windowactivate", "--sync", *window, "key", "alt+F4"}));
    EXPECT_EQ(browser.wait_for_exit(10s), 0);
}

}  // namespace
