#pragma once

// The static pages the benchmarks open as tabs, served by the shared loopback server:
// "/page/N" is a small page titled "Static page N" that declares "/favicon.png" as its icon.

#include <string>

#include "support/loopback_server.h"

namespace vessaro::bench {

// Adds "/favicon.png" and "/page/1" to "/page/COUNT" to the server's responses.
void serve_static_pages(test::LoopbackServer& server, int count);

// "/page/N".
std::string static_page_path(int number);

}  // namespace vessaro::bench
