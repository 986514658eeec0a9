#include "support/browser_harness.h"

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <atomic>
#include <future>
#include <thread>

#include "app/run.h"
#include "shell/main_thread.h"

namespace vessaro::test {

namespace {

shell::Shell* g_browser = nullptr;
shell::Application* g_application = nullptr;

using ScriptResult = Result<std::optional<std::string>>;

Result<Json> wait_for_script(const std::function<void(std::function<void(ScriptResult)>)>& start,
                             std::chrono::milliseconds timeout) {
    auto promise = std::make_shared<std::promise<ScriptResult>>();
    auto future = promise->get_future();
    start([promise](ScriptResult result) { promise->set_value(std::move(result)); });
    if (future.wait_for(timeout) != std::future_status::ready) {
        return Error{"timed out"};
    }
    ScriptResult result = future.get();
    if (!result) {
        return Error{result.error()};
    }
    if (!result.value()) {
        return Json(nullptr);
    }
    auto parsed = parse_json(**result);
    if (!parsed) {
        return Error{"the script's value is not JSON: " + **result};
    }
    return *parsed;
}

}  // namespace

int run_browser_tests(int argc, char** argv, std::function<void(shell::ApplicationSetup&)> adjust) {
    ::testing::InitGoogleTest(&argc, argv);
    auto setup = app::make_application_setup();
    if (adjust) {
        adjust(setup);
    }
    std::atomic<int> status{1};
    std::thread tests;
    auto started = setup.on_started;
    setup.on_started = [&, started](shell::Shell& shell) {
        if (started) {
            started(shell);
        }
        g_browser = &shell;
        tests = std::thread([&status, &shell] {
            status = RUN_ALL_TESTS();
            shell.app.quit();
        });
    };
    auto application = shell::build_application(std::move(setup));
    if (!application) {
        std::fprintf(stderr, "cannot build the browser: %s\n", application.error().c_str());
        return 1;
    }
    char* program[] = {argv[0], nullptr};
    g_application = application->get();
    (*application)->run(1, program);
    if (tests.joinable()) {
        tests.join();
    }
    return status;
}

shell::Shell& browser() {
    return *g_browser;
}

shell::Application& application() {
    return *g_application;
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return condition();
}

Result<Json> eval(const std::string& label, const std::string& script,
                  std::chrono::milliseconds timeout) {
    return wait_for_script(
        [&](auto done) { browser().web_views.evaluate_script(label, script, std::move(done)); },
        timeout);
}

Result<Json> call_async(const std::string& label, const std::string& body,
                        std::chrono::milliseconds timeout) {
    return wait_for_script(
        [&](auto done) { browser().web_views.call_async_function(label, body, std::move(done)); },
        timeout);
}

bool wait_for_chrome(const std::string& label, std::chrono::milliseconds timeout) {
    return wait_until(
        [&] {
            auto ready = eval(label,
                              "document.readyState === 'complete' && "
                              "typeof window.__VESSARO_SHELL__ === 'object'",
                              2s);
            return ready && *ready == Json(true);
        },
        timeout);
}

Result<Json> invoke_from(const std::string& label, const std::string& command, const Json& args) {
    // The reply travels back as JSON text: the engine's own conversion of script values does
    // not keep the order of object members.
    auto text =
        call_async(label, "return await window.__VESSARO_SHELL__.invoke(" + to_json_text(command) +
                              ", " + to_json_text(args) +
                              ").then((ok) => JSON.stringify({ ok: ok === undefined ? null : ok }),"
                              " (err) => JSON.stringify({ err: String(err) }));");
    if (!text) {
        return text;
    }
    auto reply = text->is_string() ? parse_json(text->get<std::string>()) : std::nullopt;
    if (!reply) {
        return Error{"the reply is not JSON text"};
    }
    if (reply->contains("err")) {
        return Error{(*reply)["err"].get<std::string>()};
    }
    return reply->contains("ok") ? (*reply)["ok"] : Json(nullptr);
}

// ---- Loopback server ----

struct LoopbackServer::Impl {
    SoupServer* server = nullptr;
    unsigned port = 0;
    mutable std::mutex mutex;
    std::map<std::string, Response> responses;
    std::vector<std::string> requested;

    static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                       gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        Response response{404, "text/plain", "not found", {}};
        {
            std::lock_guard lock(impl->mutex);
            impl->requested.emplace_back(path);
            auto found = impl->responses.find(path);
            if (found != impl->responses.end()) {
                response = found->second;
            }
        }
        soup_server_message_set_status(message, static_cast<guint>(response.status), nullptr);
        SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
        for (const auto& [name, value] : response.headers) {
            soup_message_headers_append(headers, name.c_str(), value.c_str());
        }
        soup_message_headers_append(headers, "Cache-Control", "no-store");
        soup_server_message_set_response(message, response.content_type.c_str(), SOUP_MEMORY_COPY,
                                         response.body.data(), response.body.size());
    }
};

LoopbackServer::LoopbackServer() : m_impl(std::make_unique<Impl>()) {
    shell::MainThread::run_sync([this] {
        m_impl->server = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(m_impl->server, nullptr, Impl::handle, m_impl.get(), nullptr);
        GInetAddress* first = g_inet_address_new_from_string("127.0.0.1");
        GSocketAddress* address = g_inet_socket_address_new(first, 0);
        soup_server_listen(m_impl->server, address, SoupServerListenOptions{}, nullptr);
        g_object_unref(address);
        g_object_unref(first);
        GSList* uris = soup_server_get_uris(m_impl->server);
        if (uris) {
            m_impl->port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
        }
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        // The same port on a second loopback host, for cross-site cases.
        GInetAddress* second = g_inet_address_new_from_string("127.0.0.2");
        address = g_inet_socket_address_new(second, static_cast<guint16>(m_impl->port));
        soup_server_listen(m_impl->server, address, SoupServerListenOptions{}, nullptr);
        g_object_unref(address);
        g_object_unref(second);
        return true;
    });
}

LoopbackServer::~LoopbackServer() {
    shell::MainThread::run_sync([this] {
        soup_server_disconnect(m_impl->server);
        g_object_unref(m_impl->server);
        return true;
    });
}

void LoopbackServer::set(const std::string& path, Response response) {
    std::lock_guard lock(m_impl->mutex);
    m_impl->responses[path] = std::move(response);
}

std::string LoopbackServer::url(const std::string& path, const std::string& host) const {
    return "http://" + host + ":" + std::to_string(m_impl->port) + path;
}

std::vector<std::string> LoopbackServer::requested_paths() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->requested;
}

bool LoopbackServer::was_requested(const std::string& path) const {
    std::lock_guard lock(m_impl->mutex);
    return std::find(m_impl->requested.begin(), m_impl->requested.end(), path) !=
           m_impl->requested.end();
}

}  // namespace vessaro::test
