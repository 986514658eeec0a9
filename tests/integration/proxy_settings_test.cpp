// The HTTP client's reading of the desktop's proxy settings, in a private desktop session whose
// environment CTest sets: once with no proxy, once with proxies for http and https and
// loopback hosts exempted. Each run takes the tests for its case (see CMakeLists.txt).

#include <gtest/gtest.h>

#include "shell/http.h"

namespace vessaro::test {
namespace {

TEST(WithoutAProxy, EveryOriginIsReachedDirectly) {
    auto http = shell::make_http();
    for (const char* url : {"https://example.com:443", "http://example.com:80",
                            "http://127.0.0.1:8787", "https://[::1]:8443"}) {
        EXPECT_TRUE(http->connects_directly(url)) << url;
    }
}

TEST(WithAProxy, OriginsGoThroughItExceptTheExemptedHosts) {
    auto http = shell::make_http();
    for (const char* url : {"https://example.com:443", "http://example.com:80",
                            "https://vessaro.com:443", "http://example.org:8080"}) {
        EXPECT_FALSE(http->connects_directly(url)) << url;
    }
    for (const char* url : {"http://localhost:8787", "https://localhost:443"}) {
        EXPECT_TRUE(http->connects_directly(url)) << url;
    }
    // What is no URL is not known to be direct.
    EXPECT_FALSE(http->connects_directly("not a url"));
}

}  // namespace
}  // namespace vessaro::test
