/*
 * Builds small numbered HTML pages as strings and registers them with a loopback server, next to
 * one PNG icon that all of them declare. Each serve function sets the icon first, then pages 1 to
 * `count` under the paths from the matching path function. A benchmark that asks the same path
 * function for its URLs therefore opens pages that were registered, as long as its numbers stay
 * within 1 to `count`.
 */
#include "support/static_pages.h"

namespace vessaro::bench {

namespace {

// A 16 × 16 PNG of one colour.
constexpr unsigned char kFavicon[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
    0x44, 0x52, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x10, 0x08, 0x06, 0x00, 0x00,
    0x00, 0x1f, 0xf3, 0xff, 0x61, 0x00, 0x00, 0x00, 0x19, 0x49, 0x44, 0x41, 0x54, 0x78,
    0x9c, 0x63, 0x38, 0x61, 0xa3, 0xf1, 0x9f, 0x12, 0xcc, 0x30, 0x6a, 0xc0, 0xa8, 0x01,
    0xa3, 0x06, 0x0c, 0x17, 0x03, 0x00, 0x55, 0x99, 0x2b, 0x1f, 0xbc, 0x13, 0x99, 0x55,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

std::string page_html(int number) {
    const std::string title = "Static page " + std::to_string(number);
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           title +
           "</title>\n<link rel=\"icon\" type=\"image/png\" href=\"/favicon.png\">\n</head>\n"
           "<body>\n<h1>" +
           title +
           "</h1>\n<p>A static page: no script, no timers, nothing "
           "that moves. A tab showing it should cost nothing while it sits idle.</p>\n"
           "</body>\n</html>\n";
}

// A canvas of 400 × 300 pixels, cleared and drawn again on every animation frame: a little
// work per frame, as a page with an animation does.
std::string animated_html(int number) {
    const std::string title = "Animated page " + std::to_string(number);
    // `now` is in milliseconds, so the hue goes round once in 3600 ms and the square follows its
    // ellipse once in about 3142 ms (2π × 500). Its centre stays within 50 to 350 across and 50 to
    // 250 down, so the 40-pixel square is never clipped.
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           title +
           "</title>\n<link rel=\"icon\" type=\"image/png\" href=\"/favicon.png\">\n</head>\n"
           "<body>\n<canvas width=\"400\" height=\"300\"></canvas>\n<script>\n"
           "const context = document.querySelector('canvas').getContext('2d');\n"
           "function draw(now) {\n"
           "  context.clearRect(0, 0, 400, 300);\n"
           "  context.fillStyle = `hsl(${(now / 10) % 360}, 70%, 50%)`;\n"
           "  context.fillRect(200 + 150 * Math.cos(now / 500) - 20, 150 + 100 * "
           "Math.sin(now / 500) - 20, 40, 40);\n"
           "  requestAnimationFrame(draw);\n"
           "}\n"
           "requestAnimationFrame(draw);\n"
           "</script>\n</body>\n</html>\n";
}

void serve_favicon(test::LoopbackServer& server) {
    // The length is passed explicitly because the PNG contains zero bytes and has no terminator;
    // built from the pointer alone, the string would end at the first zero.
    server.set("/favicon.png",
               {200,
                "image/png",
                std::string(reinterpret_cast<const char*>(kFavicon), sizeof kFavicon),
                {}});
}

}  // namespace

void serve_static_pages(test::LoopbackServer& server, int count) {
    serve_favicon(server);
    // A count of zero or less registers the icon alone.
    for (int number = 1; number <= count; ++number) {
        server.set_html(static_page_path(number), page_html(number));
    }
}

void serve_animated_pages(test::LoopbackServer& server, int count) {
    serve_favicon(server);
    for (int number = 1; number <= count; ++number) {
        server.set_html(animated_page_path(number), animated_html(number));
    }
}

std::string animated_page_path(int number) {
    return "/animated/" + std::to_string(number);
}

std::string static_page_path(int number) {
    return "/page/" + std::to_string(number);
}

}  // namespace vessaro::bench
