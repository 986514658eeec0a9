/*
 * Answers requests for the application's own scheme from resources compiled into the binary, and
 * decides which URLs count as chrome content. Once register_asset_scheme has hooked serve into a
 * web context, each request passes an origin check, a path check and a resource lookup, then
 * leaves with a content type and security headers, or through fail. chrome_page_url and
 * is_chrome_content_url read the same configured development server, so the addresses built and
 * the origins accepted agree.
 */
#include "shell/asset_scheme.h"

#include <gio/gio.h>

#include <string>

#include "base/config.h"
#include "shell/asset_policy.h"
#include "shell/gobject_ptr.h"

namespace vessaro::shell {

namespace {

constexpr std::string_view kResourceRoot = "/com/vessaro/browser/chrome";

// The match is case-sensitive, so "/a.JS" falls through to the generic binary type. No suffix here
// is the ending of another, so the order of the table does not matter.
std::string_view content_type_for(std::string_view path) {
    struct Entry {
        std::string_view suffix;
        std::string_view type;
    };
    static constexpr Entry kTypes[] = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".webp", "image/webp"},
        {".woff2", "font/woff2"},
        {".mp3", "audio/mpeg"},
        {".wav", "audio/wav"},
    };
    for (const auto& entry : kTypes) {
        if (path.ends_with(entry.suffix)) {
            return entry.type;
        }
    }
    return "application/octet-stream";
}

// The origin part of a URL: scheme, "://" and authority.
std::string_view origin_of(std::string_view url) {
    const size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) {
        return {};
    }
    const size_t authority_end = url.find_first_of("/?#", scheme_end + 3);
    return url.substr(0, authority_end);
}

void fail(WebKitURISchemeRequest* request, const char* message) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message);
    webkit_uri_scheme_request_finish_error(request, error);
    // Finishing the request does not take over the error, so it is freed here.
    g_error_free(error);
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const std::string_view url = uri ? uri : "";
    if (origin_of(url) != kAppOrigin) {
        fail(request, "unknown host");
        return;
    }
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") {
        path = "/index.html";
    }
    // Resource paths are not normalised by the lookup; refuse any attempt to climb out.
    if (path.find("..") != std::string::npos || path.find("//") != std::string::npos) {
        fail(request, "not found");
        return;
    }
    // The path still has its leading slash, so "/" ends up as
    // "/com/vessaro/browser/chrome/index.html".
    const std::string resource = std::string(kResourceRoot) + path;
    GBytes* bytes =
        g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (!bytes) {
        fail(request, "not found");
        return;
    }
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes))));
    // The response holds its own reference to the stream, and the stream one to the bytes, so both
    // local references can go before the request is finished.
    g_object_unref(stream);
    g_bytes_unref(bytes);

    const std::string type(content_type_for(path));
    webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
    webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // These headers replace the response's own, content type included; without it "nosniff"
    // makes the engine refuse the style sheet.
    soup_message_headers_append(headers, "Content-Type", type.c_str());
    const std::string policy = asset_content_security_policy(config());
    soup_message_headers_append(headers, "Content-Security-Policy", policy.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    soup_message_headers_append(headers, "Cache-Control", "no-cache");
    // The response takes ownership of the headers, so they are not released here.
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

// Trailing slashes are dropped so that exactly one separates base and page. The page is given
// without a leading slash: "/x" would yield "//x", which serve refuses.
std::string chrome_page_url(std::string_view page) {
    const std::string& dev_server = config().dev_server_url;
    std::string base = dev_server.empty() ? std::string(kAppOrigin) : dev_server;
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return base + "/" + std::string(page);
}

bool is_chrome_content_url(std::string_view url) {
    const std::string& dev_server = config().dev_server_url;
    const std::string_view origin = origin_of(url);
    // Without this, a configured server address lacking "://" would also have an empty origin and
    // match every malformed URL.
    if (origin.empty()) {
        return false;
    }
    if (origin == kAppOrigin) {
        return true;
    }
    return !dev_server.empty() && origin == origin_of(dev_server);
}

void register_asset_scheme(WebKitWebContext* context) {
    const std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Pages of this scheme then count as a secure origin, like https ones.
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
}

}  // namespace vessaro::shell
