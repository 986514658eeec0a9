#pragma once

// The windows subsystem's own state, one object created at start-up: the platform, and which
// tool panels have had the keyboard focus since they last lost it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>

#include "shell/shell.h"

namespace vessaro::windows {

// `SEEN`: the tool panels that have had the keyboard focus since they last lost it.
class FocusedToolPanels {
public:
    void gained(const std::string& label);
    // Whether the panel had the focus; it is forgotten either way.
    bool lost(const std::string& label);

private:
    std::mutex m_mutex;
    std::set<std::string> m_labels;
};

struct WindowManager {
    explicit WindowManager(shell::Shell platform) : shell(platform) {}
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    shell::Shell shell;
    // `WIN_SEQ`: the number of the next "win-" label; it only grows, so labels are never
    // reused in a run.
    std::atomic<uint64_t> next_window_number{1};
    FocusedToolPanels focused_tool_panels;
};

}  // namespace vessaro::windows
