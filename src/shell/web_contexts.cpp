#include "shell/web_contexts.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

#include "base/file_util.h"
#include "shell/asset_scheme.h"

namespace vessaro::shell {

namespace {

// Web processes run confined (bubblewrap): no network, a private /tmp and no view of the home
// directory. The engine binds what it needs itself; the chrome's assets come from this
// process through the asset scheme, so no path is added. It must be set before the context
// starts its first web process.
GObjectPtr<WebKitWebContext> sandboxed(WebKitWebContext* context) {
    webkit_web_context_set_sandbox_enabled(context, TRUE);
    return GObjectPtr<WebKitWebContext>::adopt(context);
}

// Where the engine runs its sandbox program and, inside it, the bus filter of web processes.
constexpr const char* kSandboxProgram = "/usr/bin/bwrap";
constexpr const char* kBusFilterProgram = "/usr/bin/xdg-dbus-proxy";

// The first line of a helper's error output, bounded.
std::string first_line(std::string_view text) {
    text = text.substr(0, text.find('\n'));
    constexpr std::size_t kLimit = 300;
    return std::string(text.substr(0, kLimit)) + (text.size() > kLimit ? "..." : "");
}

// Where no file can ever be: below a character device. An ephemeral context's icon database
// opens a database file only when one exists already; without one it keeps the icons of its
// pages in memory and writes nothing anywhere.
constexpr char kNowhere[] = "/dev/null/icons";
// The file name the engine gives its icon database.
constexpr char kIconDatabaseFile[] = "WebpageIcons.db";

// Lets the engine load the icons of the context's pages, in the context's own network session
// (its cookies and cache, or a private tab's), and keep them: a persistent context in an icon
// database in its data directory, an ephemeral one in memory only.
void enable_page_icons(WebKitWebContext* context, const std::filesystem::path& data_dir) {
    if (webkit_web_context_is_ephemeral(context)) {
        webkit_web_context_set_favicon_database_directory(context, kNowhere);
        return;
    }
    const std::filesystem::path directory = data_dir / "icondatabase";
    (void)create_private_directories(directory);
    // The database file made here, rw-------, before the engine would make it with its own
    // mode: the database library gives its journal files the mode of the database.
    const std::string file = (directory / kIconDatabaseFile).string();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
    webkit_web_context_set_favicon_database_directory(context, directory.c_str());
}

}  // namespace

WebContexts::WebContexts(std::optional<std::filesystem::path> data_dir,
                         std::optional<std::filesystem::path> cache_dir,
                         std::function<void(WebKitWebContext*)> on_created)
    : m_data_dir(std::move(data_dir)),
      m_cache_dir(std::move(cache_dir)),
      m_on_created(std::move(on_created)) {}

GObjectPtr<WebKitWebContext> WebContexts::made(GObjectPtr<WebKitWebContext> context) {
    if (m_on_created) {
        m_on_created(context.get());
    }
    return context;
}

GObjectPtr<WebKitWebContext> WebContexts::make_persistent(const std::string& name) {
    if (!m_data_dir || !m_cache_dir) {
        return sandboxed(webkit_web_context_new_ephemeral());
    }
    const std::string data = (*m_data_dir / name).string();
    const std::string cache = (*m_cache_dir / name).string();
    // Created here, readable by the user alone, before the engine would make them with its own
    // modes; a failure leaves the engine to try and report.
    (void)create_private_directories(data);
    (void)create_private_directories(cache);
    auto manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
    // Passwords typed into the engine's own login dialog (HTTP authentication) would go to the
    // desktop's secret store, where clearing a site's data cannot reach them; keep none.
    webkit_website_data_manager_set_persistent_credential_storage_enabled(manager.get(), FALSE);
    return sandboxed(webkit_web_context_new_with_website_data_manager(manager.get()));
}

WebKitWebContext* WebContexts::chrome() {
    if (!m_chrome) {
        m_chrome = made(make_persistent("chrome"));
        register_asset_scheme(m_chrome.get());
        webkit_web_context_set_cache_model(m_chrome.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        // The chrome talks to nobody who should remember it: no cookie is stored or sent.
        webkit_cookie_manager_set_accept_policy(
            webkit_website_data_manager_get_cookie_manager(
                webkit_web_context_get_website_data_manager(m_chrome.get())),
            WEBKIT_COOKIE_POLICY_ACCEPT_NEVER);
    }
    return m_chrome.get();
}

WebKitWebContext* WebContexts::tabs(const std::array<uint8_t, 16>& store_id) {
    const std::string name = uuid_text(store_id);
    auto found = m_tabs.find(name);
    if (found == m_tabs.end()) {
        auto context = made(make_persistent(name));
        webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
        enable_page_icons(context.get(), m_data_dir.value_or("") / name);
        found = m_tabs.emplace(name, std::move(context)).first;
    }
    return found->second.get();
}

WebKitWebContext* WebContexts::private_tabs() {
    if (!m_private) {
        m_private = made(sandboxed(webkit_web_context_new_ephemeral()));
        webkit_web_context_set_cache_model(m_private.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
        enable_page_icons(m_private.get(), {});
    }
    return m_private.get();
}

GObjectPtr<WebKitWebContext> WebContexts::make_sign_in() {
    return made(sandboxed(webkit_web_context_new_ephemeral()));
}

std::vector<WebKitWebsiteDataManager*> WebContexts::persistent_data_managers() {
    std::vector<WebKitWebsiteDataManager*> managers;
    for (const auto& [name, context] : m_tabs) {
        managers.push_back(webkit_web_context_get_website_data_manager(context.get()));
    }
    managers.push_back(webkit_web_context_get_website_data_manager(chrome()));
    return managers;
}

void WebContexts::release_private_tabs_if_unused(bool any_private_tab_left) {
    if (!any_private_tab_left) {
        m_private = {};
    }
}

WebContexts::SandboxCheck WebContexts::SandboxCheck::start() {
    // The namespaces the engine asks for, around the program it starts first.
    const char* argv[] = {kSandboxProgram,
                          "--ro-bind",
                          "/",
                          "/",
                          "--unshare-pid",
                          "--unshare-net",
                          "--unshare-uts",
                          "--unshare-ipc",
                          "--die-with-parent",
                          "--",
                          kBusFilterProgram,
                          "--version",
                          nullptr};
    SandboxCheck check;
    GPid pid = 0;
    GError* error = nullptr;
    if (!g_spawn_async_with_pipes(
            nullptr, const_cast<char**>(argv), nullptr,
            static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL),
            nullptr, nullptr, &pid, nullptr, nullptr, &check.m_errors, &error)) {
        check.m_failed_to_start = std::string(kSandboxProgram) + ": " + error->message;
        g_error_free(error);
        return check;
    }
    check.m_pid = pid;
    return check;
}

WebContexts::SandboxCheck::SandboxCheck(SandboxCheck&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)),
      m_errors(std::exchange(other.m_errors, -1)),
      m_failed_to_start(std::move(other.m_failed_to_start)) {}

WebContexts::SandboxCheck::~SandboxCheck() {
    (void)result();
}

Result<void> WebContexts::SandboxCheck::result() {
    if (!m_failed_to_start.empty()) {
        return Error{std::exchange(m_failed_to_start, {})};
    }
    if (m_pid < 0) {
        return Error{"the sandbox was already asked about"};
    }
    // The whole error output is read before the wait, so that a chatty helper never blocks on
    // a full pipe; only its start is kept.
    std::string errors;
    char buffer[1024];
    for (;;) {
        const ssize_t got = ::read(m_errors, buffer, sizeof buffer);
        if (got > 0) {
            if (errors.size() < 4096) {
                errors.append(buffer, static_cast<std::size_t>(got));
            }
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(std::exchange(m_errors, -1));
    const pid_t pid = std::exchange(m_pid, -1);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!g_spawn_check_wait_status(status, nullptr)) {
        const std::string said = first_line(errors);
        return Error{said.empty() ? std::string(kSandboxProgram) + " failed" : said};
    }
    return {};
}

std::string WebContexts::uuid_text(const std::array<uint8_t, 16>& id) {
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", id[0],
                  id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8], id[9], id[10], id[11],
                  id[12], id[13], id[14], id[15]);
    return text;
}

void report_web_process_end(const std::string& label, WebKitWebProcessTerminationReason reason) {
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;
    }
    std::fprintf(
        stderr, "vessaro: the web process of %s %s; it shows nothing until reloaded\n",
        label.c_str(),
        reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "used too much memory" : "crashed");
}

}  // namespace vessaro::shell
