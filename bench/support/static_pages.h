#pragma once

// The pages the benchmarks open as tabs, served by the shared loopback server: "/page/N" is a
// small static page titled "Static page N" that declares "/favicon.png" as its icon;
// "/animated/N", titled "Animated page N", redraws a canvas on every animation frame.

#include <string>

#include "support/loopback_server.h"

namespace vessaro::bench {

// Adds "/favicon.png" and "/page/1" to "/page/COUNT" to the server's responses.
void serve_static_pages(test::LoopbackServer& server, int count);

// "/page/N".
std::string static_page_path(int number);

// Adds "/favicon.png" and "/animated/1" to "/animated/COUNT" to the server's responses.
void serve_animated_pages(test::LoopbackServer& server, int count);

// "/animated/N".
std::string animated_page_path(int number);

}  // namespace vessaro::bench
