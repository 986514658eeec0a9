/*
 * Serves small static pages and an icon over HTTP on the loopback address, from a thread with its
 * own main loop. The constructor starts the thread and blocks until the attempt to listen is over;
 * the thread then answers requests in handle() until the destructor stops the loop and joins it.
 * The port is the one result passed back: it is written before the constructor returns and not
 * changed afterwards, so the accessors read it without a lock. A port of 0 means that listening
 * failed.
 */
#include "support/page_server.h"

#include <libsoup/soup.h>

#include <future>
#include <string_view>
#include <thread>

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

std::string page_html(std::string_view number) {
    const std::string title = "Static page " + std::string(number);
    return "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           title +
           "</title>\n<link rel=\"icon\" type=\"image/png\" href=\"/favicon.png\">\n</head>\n"
           "<body>\n<h1>" +
           title +
           "</h1>\n<p>A static page: no script, no timers, nothing "
           "that moves. A tab showing it should cost nothing while it sits idle.</p>\n"
           "</body>\n</html>\n";
}

void handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
    const std::string_view requested = path;
    constexpr std::string_view kPagePrefix = "/page/";
    if (requested == "/favicon.png") {
        soup_server_message_set_status(message, 200, nullptr);
        // The icon lives as long as the program, so libsoup may keep a pointer to it instead of
        // copying it.
        soup_server_message_set_response(message, "image/png", SOUP_MEMORY_STATIC,
                                         reinterpret_cast<const char*>(kFavicon), sizeof kFavicon);
    } else if (requested.starts_with(kPagePrefix)) {
        const std::string body = page_html(requested.substr(kPagePrefix.size()));
        soup_server_message_set_status(message, 200, nullptr);
        // The body is a local string that is gone when this handler returns, so libsoup has to
        // take a copy.
        soup_server_message_set_response(message, "text/html; charset=utf-8", SOUP_MEMORY_COPY,
                                         body.data(), body.size());
    } else {
        soup_server_message_set_status(message, 404, nullptr);
    }
}

}  // namespace

struct PageServer::Impl {
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    // Created, disconnected and released on the server thread, while the context and the loop are
    // created and released by the PageServer's constructor and destructor.
    SoupServer* server = nullptr;
    unsigned port = 0;
    std::thread thread;
};

PageServer::PageServer() : m_impl(std::make_unique<Impl>()) {
    std::promise<void> ready;
    auto started = ready.get_future();
    m_impl->context = g_main_context_new();
    m_impl->loop = g_main_loop_new(m_impl->context, FALSE);
    m_impl->thread = std::thread([impl = m_impl.get(), &ready] {
        // The server attaches its sources to the thread's default context, which is this one.
        g_main_context_push_thread_default(impl->context);
        impl->server = soup_server_new(nullptr, nullptr);
        soup_server_add_handler(impl->server, nullptr, handle, nullptr, nullptr);
        GInetAddress* loopback = g_inet_address_new_from_string("127.0.0.1");
        // Port 0 lets the kernel choose a free port, which is read back from the server's URI
        // below.
        GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
        if (soup_server_listen(impl->server, address, SoupServerListenOptions{}, nullptr)) {
            GSList* uris = soup_server_get_uris(impl->server);
            if (uris) {
                impl->port = static_cast<unsigned>(g_uri_get_port(static_cast<GUri*>(uris->data)));
            }
            g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
        }
        g_object_unref(address);
        g_object_unref(loopback);
        // Signalled whether or not listening worked, so a failure does not leave the constructor
        // waiting.
        ready.set_value();
        g_main_loop_run(impl->loop);
        soup_server_disconnect(impl->server);
        g_object_unref(impl->server);
        g_main_context_pop_thread_default(impl->context);
    });
    started.wait();
}

PageServer::~PageServer() {
    // The thread uses the loop and the context until it ends, so the join has to come before both
    // are released.
    g_main_loop_quit(m_impl->loop);
    m_impl->thread.join();
    g_main_loop_unref(m_impl->loop);
    g_main_context_unref(m_impl->context);
}

bool PageServer::is_listening() const {
    return m_impl->port != 0;
}

// Without a listening server the port in the result would be 0, so check is_listening() first.
std::string PageServer::page_url(int number) const {
    return "http://127.0.0.1:" + std::to_string(m_impl->port) + "/page/" + std::to_string(number);
}

}  // namespace vessaro::bench
