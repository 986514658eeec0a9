#include "support/loopback_server.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace vessaro::test {

struct LoopbackServer::Impl {
    Caching caching = Caching::NoStore;
    GMainContext* context = nullptr;
    SoupServer* server = nullptr;
    unsigned port = 0;
    std::atomic<bool> stopping{false};
    std::thread thread;

    mutable std::mutex mutex;
    std::map<std::string, Response> responses;
    std::vector<Request> requested;

    static void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                       gpointer data) {
        auto* impl = static_cast<Impl*>(data);
        Response response{404, "text/plain", "not found", {}};
        Request request{path, {}};
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
        const char* header_name = nullptr;
        const char* header_value = nullptr;
        while (soup_message_headers_iter_next(&iter, &header_name, &header_value)) {
            std::string key(header_name);
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            std::string& joined = request.headers[key];
            joined += joined.empty() ? header_value : std::string(", ") + header_value;
        }
        {
            std::lock_guard lock(impl->mutex);
            impl->requested.push_back(std::move(request));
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
        if (impl->caching == Caching::NoStore) {
            soup_message_headers_append(headers, "Cache-Control", "no-store");
        }
        soup_server_message_set_response(message, response.content_type.c_str(), SOUP_MEMORY_COPY,
                                         response.body.data(), response.body.size());
    }

    // Listens on `host`:`wanted_port` (0: a free one); the port it got, or 0.
    unsigned listen(const char* host, unsigned wanted_port) {
        GInetAddress* address = g_inet_address_new_from_string(host);
        GSocketAddress* socket_address =
            g_inet_socket_address_new(address, static_cast<guint16>(wanted_port));
        unsigned got = 0;
        if (soup_server_listen(server, socket_address, SoupServerListenOptions{}, nullptr)) {
            got = wanted_port;
            if (got == 0) {
                GSList* uris = soup_server_get_uris(server);
                if (uris) {
                    got = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
                }
                g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
            }
        }
        g_object_unref(socket_address);
        g_object_unref(address);
        return got;
    }

    void serve(std::promise<void>& ready) {
        // The server attaches its sources to the thread's default context, which is this one.
        g_main_context_push_thread_default(context);
        server = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(server, nullptr, handle, this, nullptr);
        port = listen("127.0.0.1", 0);
        if (port != 0) {
            // The same port on the second loopback host; cases that need it fail without it.
            listen("127.0.0.2", port);
        }
        ready.set_value();
        while (!stopping.load()) {
            g_main_context_iteration(context, TRUE);
        }
        soup_server_disconnect(server);
        g_object_unref(server);
        // Lets the closed connections release what they hold.
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_main_context_pop_thread_default(context);
    }
};

LoopbackServer::LoopbackServer(Caching caching) : m_impl(std::make_unique<Impl>()) {
    m_impl->caching = caching;
    m_impl->context = g_main_context_new();
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    m_impl->thread = std::thread([impl = m_impl.get(), &ready] { impl->serve(ready); });
    started.wait();
}

LoopbackServer::~LoopbackServer() {
    // A wake-up that arrives before the thread waits is kept until it does.
    m_impl->stopping = true;
    g_main_context_wakeup(m_impl->context);
    m_impl->thread.join();
    g_main_context_unref(m_impl->context);
}

bool LoopbackServer::is_listening() const {
    return m_impl->port != 0;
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
    std::vector<std::string> paths;
    for (const Request& request : m_impl->requested) {
        paths.push_back(request.path);
    }
    return paths;
}

bool LoopbackServer::was_requested(const std::string& path) const {
    std::lock_guard lock(m_impl->mutex);
    return std::any_of(m_impl->requested.begin(), m_impl->requested.end(),
                       [&](const Request& request) { return request.path == path; });
}

std::vector<LoopbackServer::Request> LoopbackServer::requests_for(const std::string& path) const {
    std::lock_guard lock(m_impl->mutex);
    std::vector<Request> found;
    for (const Request& request : m_impl->requested) {
        if (request.path == path) {
            found.push_back(request);
        }
    }
    return found;
}

}  // namespace vessaro::test
