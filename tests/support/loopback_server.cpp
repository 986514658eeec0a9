/*
 * Runs a libsoup server on a thread of its own and answers from a table that its owner may change
 * meanwhile. The constructor returns once `serve` has tried to listen; the thread then turns its
 * main context until the destructor sets `stopping` and wakes it. `handle` records a request and
 * copies the matching response under the mutex, then sends it whole or hands it to a `BodyStream`.
 * A stream feeds itself: each written chunk signals for the next until the limit is reached.
 */
#include "support/loopback_server.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <ctime>
#include <future>
#include <map>
#include <mutex>
#include <thread>

namespace vessaro::test {

namespace {

// A response body sent a chunk at a time, each appended once the one before is written: a
// generated body of any size, or one cut off by closing the connection.
struct BodyStream {
    static constexpr size_t kChunkBytes = 64 * 1024;

    LoopbackServer::Response response;
    // What Content-Length promises. `limit` is where sending stops, so with `limit` below `total`
    // the client gets a body shorter than announced.
    size_t total = 0;
    size_t limit = 0;
    size_t sent = 0;
    std::string chunk;

    static void start(SoupServerMessage* message, LoopbackServer::Response response) {
        auto* stream = new BodyStream;
        stream->total =
            response.generated_bytes > 0 ? response.generated_bytes : response.body.size();
        // With 200000 generated bytes and a cut after 100000, `total` is 200000 and `limit`
        // 100000, sent as chunks of 65536 and 34464. A cut beyond the end is lowered to `total`,
        // so the body goes out whole.
        stream->limit =
            response.cut_after > 0 ? std::min(response.cut_after, stream->total) : stream->total;
        stream->response = std::move(response);
        SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
        soup_message_headers_set_content_type(headers, stream->response.content_type.c_str(),
                                              nullptr);
        soup_message_headers_set_content_length(headers, static_cast<goffset>(stream->total));
        // Written chunks are let go, not kept for a body the server never reads back.
        soup_message_body_set_accumulate(soup_server_message_get_response_body(message), FALSE);
        g_signal_connect(message, "wrote-chunk", G_CALLBACK(on_wrote_chunk), stream);
        g_signal_connect(message, "finished", G_CALLBACK(finish), stream);
        g_signal_connect(message, "disconnected", G_CALLBACK(finish), stream);
        stream->append_next(message);
    }

    // Two signals lead here. All handlers sharing this stream are removed first, as a later signal
    // would otherwise reach a deleted stream.
    static void finish(SoupServerMessage* message, gpointer data) {
        g_signal_handlers_disconnect_by_data(message, data);
        delete static_cast<BodyStream*>(data);
    }

    static void on_wrote_chunk(SoupServerMessage* message, gpointer data) {
        auto* stream = static_cast<BodyStream*>(data);
        if (stream->sent < stream->limit) {
            stream->append_next(message);
            return;
        }
        // Everything up to the cut is written. With `stall` nothing more is done and the client
        // keeps waiting for the rest; without it the connection is closed short of the promised
        // length.
        if (stream->limit < stream->total && !stream->response.stall) {
            // Detached before the connection is taken, so that `finish` cannot run for this stream
            // and delete it a second time.
            g_signal_handlers_disconnect_by_data(message, stream);
            delete stream;
            GIOStream* connection = soup_server_message_steal_connection(message);
            if (connection) {
                g_io_stream_close(connection, nullptr, nullptr);
                g_object_unref(connection);
            }
        }
    }

    void append_next(SoupServerMessage* message) {
        const size_t n = std::min(kChunkBytes, limit - sent);
        if (response.generated_bytes > 0) {
            chunk.resize(n);
            for (size_t i = 0; i < n; ++i) {
                // The byte depends on its offset in the whole body, not in the chunk, so the
                // content does not change with the chunk size.
                chunk[i] = LoopbackServer::generated_byte(sent + i);
            }
        } else {
            chunk = response.body.substr(sent, n);
        }
        SoupMessageBody* body = soup_server_message_get_response_body(message);
        // Copied because the next call overwrites `chunk`.
        soup_message_body_append(body, SOUP_MEMORY_COPY, chunk.data(), chunk.size());
        sent += n;
        if (sent == total) {
            soup_message_body_complete(body);
        }
    }
};

}  // namespace

// State shared by the owner and the server thread. `mutex` guards `responses` and `requested`;
// `caching` and `context` are set before the thread starts, and `port` before the constructor
// stops waiting.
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
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Stays the answer when the table has no entry for the path; the request is recorded all
        // the same.
        Response response{404, "text/plain", "not found", {}};
        Request request{
            path, {}, {}, static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec};
        if (SoupMessageBody* body = soup_server_message_get_request_body(message);
            body && body->length > 0) {
            request.body.assign(body->data, static_cast<size_t>(body->length));
        }
        SoupMessageHeadersIter iter;
        soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
        const char* header_name = nullptr;
        const char* header_value = nullptr;
        while (soup_message_headers_iter_next(&iter, &header_name, &header_value)) {
            std::string key(header_name);
            std::transform(key.begin(), key.end(), key.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            std::string& joined = request.headers[key];
            // Two headers of one name with the values "a" and "b" become "a, b".
            joined += joined.empty() ? header_value : std::string(", ") + header_value;
        }
        {
            // Held only for the record and the table. The response is copied out, so a `set`
            // during sending changes nothing already on its way.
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
        if (response.generated_bytes > 0 || response.cut_after > 0) {
            BodyStream::start(message, std::move(response));
            return;
        }
        // Copied because `response` ends with this call, which may be before libsoup has written
        // it.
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
                // A free port was asked for, so the server must tell which one it got. `serve`
                // does this for its first address only, which makes the first URI the right one.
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
        // Releases the constructor, so `port` must be final by now. A failed listen gets here too
        // and leaves `port` at 0 for `is_listening`.
        ready.set_value();
        while (!stopping.load()) {
            // TRUE sleeps until there is work. The destructor's wake-up ends that sleep so that
            // `stopping` is read again.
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
    // The raw pointer stays valid because the destructor joins the thread, and the reference to
    // `ready` because this constructor waits for it.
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
    // `path` must begin with a slash: "/a" on port 40123 ends the URL in ":40123/a".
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

// Gives copies, so the caller can read them while the server goes on recording.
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
