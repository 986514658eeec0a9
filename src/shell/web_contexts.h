#pragma once

#include <webkit2/webkit2.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/gobject_ptr.h"

namespace vessaro::shell {

// The engine contexts of the program. Chrome web views have one of their own, which alone
// serves the built-in assets; tab web views share one persistent context per website-data
// identifier, and private tabs share one context that keeps nothing on disk. Tab contexts load
// and keep the icons of their pages themselves (a persistent one in an icon database in its data
// directory, the private one in memory); the chrome's context stores no cookies.
class WebContexts {
public:
    // `on_created` hears of each context as it is made, before it starts anything.
    WebContexts(std::optional<std::filesystem::path> data_dir,
                std::optional<std::filesystem::path> cache_dir,
                std::function<void(WebKitWebContext*)> on_created = {});

    WebKitWebContext* chrome();
    WebKitWebContext* tabs(const std::array<uint8_t, 16>& store_id);
    WebKitWebContext* private_tabs();
    // A new ephemeral context for one sign-in window, kept by the caller alone: nothing of it
    // outlives the window.
    GObjectPtr<WebKitWebContext> make_sign_in();
    // The website data of every persistent tab context made so far, then the chrome's (made
    // if need be); private tabs' is not among them.
    std::vector<WebKitWebsiteDataManager*> persistent_data_managers();
    // Private browsing data lives only as long as some private tab does.
    void release_private_tabs_if_unused(bool any_private_tab_left);

    // Whether the engine's sandbox can start here; the error says why not (in the sandbox
    // program's own words, e.g. that no user namespace can be made). The engine ends the whole
    // program when it cannot start a sandboxed helper, so the answer is awaited before any web
    // view is made. The question runs beside the caller: contexts can be made meanwhile.
    class SandboxCheck {
    public:
        static SandboxCheck start();
        SandboxCheck(SandboxCheck&& other) noexcept;
        SandboxCheck& operator=(SandboxCheck&&) = delete;
        ~SandboxCheck();
        // Waits for the sandbox program's answer; asked once.
        Result<void> result();

    private:
        SandboxCheck() = default;
        int m_pid = -1;
        int m_errors = -1;
        std::string m_failed_to_start;
    };

    // The identifier in its textual UUID form (8-4-4-4-12 lower-case hexadecimal digits).
    static std::string uuid_text(const std::array<uint8_t, 16>& id);

private:
    GObjectPtr<WebKitWebContext> make_persistent(const std::string& name);
    GObjectPtr<WebKitWebContext> made(GObjectPtr<WebKitWebContext> context);

    std::optional<std::filesystem::path> m_data_dir;
    std::optional<std::filesystem::path> m_cache_dir;
    std::function<void(WebKitWebContext*)> m_on_created;
    GObjectPtr<WebKitWebContext> m_chrome;
    std::map<std::string, GObjectPtr<WebKitWebContext>> m_tabs;
    GObjectPtr<WebKitWebContext> m_private;
};

// Says on standard error that the web process behind the web view `label` has ended (the view
// stays blank until something loads in it again); nothing when the program ended it.
void report_web_process_end(const std::string& label, WebKitWebProcessTerminationReason reason);

}  // namespace vessaro::shell
