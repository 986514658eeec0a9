#pragma once

// A web server on the loopback address for the static pages the benchmarks open as tabs:
// "/page/N" is a small page titled "Static page N" that declares "/favicon.png" as its icon.
// It runs its own main loop on a thread of its own.

#include <memory>
#include <string>

namespace vessaro::bench {

class PageServer {
public:
    PageServer();
    ~PageServer();
    PageServer(const PageServer&) = delete;
    PageServer& operator=(const PageServer&) = delete;

    // False when the server could not listen.
    bool is_listening() const;
    // "http://127.0.0.1:PORT/page/N".
    std::string page_url(int number) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace vessaro::bench
