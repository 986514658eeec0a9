#pragma once

// A web server on the loopback addresses for the pages tests and benchmarks open: a table of
// paths and their responses, changeable while it runs, and a record of every request. It
// listens on a free port of 127.0.0.1, and on the same port of 127.0.0.2 (a second host for
// cross-site cases), and serves from a thread and main context of its own, so it answers
// whatever the thread that made it is doing.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vessaro::test {

class LoopbackServer {
public:
    struct Response {
        int status = 200;
        std::string content_type = "text/html; charset=utf-8";
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
    };

    // A request as it arrived: its path, and its headers by lower-case name (repeated ones
    // joined with ", ").
    struct Request {
        std::string path;
        std::map<std::string, std::string> headers;
    };

    // Whether responses tell the engine not to keep them: test pages change between loads of
    // the same path.
    enum class Caching { NoStore, Allowed };

    explicit LoopbackServer(Caching caching = Caching::NoStore);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // False when it could not listen on 127.0.0.1.
    bool is_listening() const;

    // A path without a response answers 404.
    void set(const std::string& path, Response response);
    void set_html(const std::string& path, std::string html) {
        set(path, Response{200, "text/html; charset=utf-8", std::move(html), {}});
    }

    // "http://HOST:PORT" + path; host "127.0.0.2" gives the second loopback host.
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
    // The paths of every request so far, in arrival order.
    std::vector<std::string> requested_paths() const;
    bool was_requested(const std::string& path) const;
    // Every request for `path` so far, in arrival order.
    std::vector<Request> requests_for(const std::string& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace vessaro::test
