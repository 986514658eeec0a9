#include <libsoup/soup.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#include "base/app_info.h"
#include "shell/gobject_ptr.h"
#include "shell/http.h"

namespace vessaro::shell {

namespace {

constexpr int kMaxRedirects = 5;
// The longest wait for any single network step (connecting, a response, the next bytes).
constexpr std::chrono::seconds kIoTimeout{30};
constexpr size_t kReadChunk = 64 * 1024;
// libsoup's flags for parsing HTTP URIs; the macro is a plain int in C++.
constexpr auto kHttpUriFlags = static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS);

// Owns a GUri.
class UriPtr {
public:
    explicit UriPtr(GUri* uri = nullptr) : m_uri(uri) {}
    UriPtr(UriPtr&& other) noexcept : m_uri(std::exchange(other.m_uri, nullptr)) {}
    UriPtr& operator=(UriPtr&& other) noexcept {
        std::swap(m_uri, other.m_uri);
        return *this;
    }
    UriPtr(const UriPtr&) = delete;
    UriPtr& operator=(const UriPtr&) = delete;
    ~UriPtr() {
        if (m_uri) {
            g_uri_unref(m_uri);
        }
    }
    GUri* get() const { return m_uri; }
    explicit operator bool() const { return m_uri != nullptr; }

private:
    GUri* m_uri;
};

// Cancels `cancellable` when the time is up, unless destroyed first.
class Deadline {
public:
    Deadline(GCancellable* cancellable, std::chrono::seconds timeout)
        : m_thread([this, cancellable, until = std::chrono::steady_clock::now() + timeout] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_until(lock, until, [this] { return m_finished; })) {
                  g_cancellable_cancel(cancellable);
              }
          }) {}
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    std::thread m_thread;  // Last: it starts once the members it uses exist.
};

bool is_web_scheme(GUri* uri) {
    const char* scheme = g_uri_get_scheme(uri);
    return scheme &&
           (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
}

bool is_redirect(guint status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Both time limits, the request's (a cancellation) and a network step's, read the same.
std::string timed_out_or(GCancellable* cancellable, const GErrorPtr& error) {
    const bool timed_out = g_cancellable_is_cancelled(cancellable) ||
                           g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_TIMED_OUT);
    return timed_out ? std::string("the request timed out") : std::string(error.message());
}

Result<std::string> read_body(GInputStream* stream, GCancellable* cancellable, size_t max_bytes) {
    std::string body;
    std::string chunk(kReadChunk, '\0');
    for (;;) {
        GErrorPtr error;
        const gssize got =
            g_input_stream_read(stream, chunk.data(), chunk.size(), cancellable, error.out());
        if (got < 0) {
            return Error{timed_out_or(cancellable, error)};
        }
        if (got == 0) {
            return body;
        }
        if (static_cast<size_t>(got) > max_bytes - body.size()) {
            return Error{"the response is larger than " + std::to_string(max_bytes) + " bytes"};
        }
        body.append(chunk.data(), static_cast<size_t>(got));
    }
}

// GET (and POST) over libsoup with a session of its own per request, so that worker threads never
// share one. Redirects are followed by hand, at most five, only to http and https URLs and never
// from https to http. Every network wait is bounded by an I/O time-out, and the whole request
// by the limit's time-out, after which it is cancelled. A body is refused as soon as it is
// known to exceed the limit (from Content-Length, or while reading).
class SoupHttp final : public Http {
public:
    Result<std::string> get(const std::string& url, const HttpLimits& limits) override {
        return send(url, nullptr, limits);
    }
    Result<std::string> post_json(const std::string& url, const std::string& body,
                                  const HttpLimits& limits) override {
        return send(url, &body, limits);
    }
    bool connects_directly(const std::string& url) override;

private:
    // GET, or POST of `json_body` when there is one.
    static Result<std::string> send(const std::string& url, const std::string* json_body,
                                    const HttpLimits& limits);
};

}  // namespace

Result<std::string> SoupHttp::send(const std::string& url, const std::string* json_body,
                                   const HttpLimits& limits) {
    UriPtr uri(g_uri_parse(url.c_str(), kHttpUriFlags, nullptr));
    if (!uri || !is_web_scheme(uri.get())) {
        return Error{"not an http or https URL: " + url};
    }
    const std::string user_agent = std::string(kProductName) + "/" + std::string(kVersion) + " (" +
                                   std::string(kOsName) + " " + std::string(kArchName) + ")";
    const auto io_timeout = std::min(kIoTimeout, limits.timeout);
    auto session = GObjectPtr<SoupSession>::adopt(
        soup_session_new_with_options("timeout", static_cast<guint>(io_timeout.count()),
                                      "user-agent", user_agent.c_str(), nullptr));
    auto cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    Deadline deadline(cancellable.get(), limits.timeout);

    for (int redirects = 0;; ++redirects) {
        auto message = GObjectPtr<SoupMessage>::adopt(
            soup_message_new_from_uri(json_body ? "POST" : "GET", uri.get()));
        // Redirects are ours to judge: libsoup would follow them without asking.
        soup_message_add_flags(message.get(), SOUP_MESSAGE_NO_REDIRECT);
        if (json_body) {
            auto bytes = g_bytes_new(json_body->data(), json_body->size());
            soup_message_set_request_body_from_bytes(message.get(), "application/json", bytes);
            g_bytes_unref(bytes);
        }
        GErrorPtr error;
        auto stream = GObjectPtr<GInputStream>::adopt(
            soup_session_send(session.get(), message.get(), cancellable.get(), error.out()));
        if (!stream) {
            return Error{timed_out_or(cancellable.get(), error)};
        }
        const guint status = soup_message_get_status(message.get());
        SoupMessageHeaders* headers = soup_message_get_response_headers(message.get());
        if (is_redirect(status) && json_body) {
            return Error{"a redirect of a request with a body"};
        }
        if (is_redirect(status)) {
            const char* location = soup_message_headers_get_one(headers, "Location");
            if (!location) {
                return Error{"a redirect without a location"};
            }
            if (redirects == kMaxRedirects) {
                return Error{"too many redirects"};
            }
            UriPtr next(g_uri_parse_relative(uri.get(), location, kHttpUriFlags, nullptr));
            if (!next) {
                return Error{"a redirect to something other than an http or https URL"};
            }
            const char* to_scheme = g_uri_get_scheme(next.get());
            if (auto allowed = check_redirect(g_uri_get_scheme(uri.get()),
                                              to_scheme != nullptr ? to_scheme : "");
                !allowed) {
                return Error{allowed.error()};
            }
            uri = std::move(next);
            continue;
        }
        if (status < 200 || status > 299) {
            return Error{"HTTP status " + std::to_string(status)};
        }
        if (soup_message_headers_get_encoding(headers) == SOUP_ENCODING_CONTENT_LENGTH &&
            static_cast<guint64>(soup_message_headers_get_content_length(headers)) >
                limits.max_bytes) {
            return Error{"the response is larger than " + std::to_string(limits.max_bytes) +
                         " bytes"};
        }
        auto body = read_body(stream.get(), cancellable.get(), limits.max_bytes);
        g_input_stream_close(stream.get(), nullptr, nullptr);
        return body;
    }
}

// The same resolver the engine's network session and libsoup use when nothing else is set: the
// desktop's proxy settings through GIO. Only the single answer "direct://" is a direct
// connection; a failed lookup is not.
bool SoupHttp::connects_directly(const std::string& url) {
    GProxyResolver* resolver = g_proxy_resolver_get_default();
    if (!resolver) {
        return false;
    }
    GErrorPtr error;
    gchar** proxies = g_proxy_resolver_lookup(resolver, url.c_str(), nullptr, error.out());
    if (!proxies) {
        return false;
    }
    const bool direct = proxies[0] && !proxies[1] && std::string_view(proxies[0]) == "direct://";
    g_strfreev(proxies);
    return direct;
}

std::shared_ptr<Http> make_http() {
    return std::make_shared<SoupHttp>();
}

}  // namespace vessaro::shell
