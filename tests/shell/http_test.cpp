// The HTTP client's rule for redirects, which it applies to every hop.

#include "shell/http.h"

#include <gtest/gtest.h>

namespace vessaro::shell {
namespace {

// check_redirect judges the two schemes alone, so the cases need no full URLs.
TEST(HttpRedirects, StayOnTheWebAndNeverLeaveHttpsForHttp) {
    struct Case {
        const char* from;
        const char* to;
        const char* refusal;  // Nothing: followed.
    };
    // Case is ignored on both sides: "HTTPS" to "hTTp" is still a step down. That step has a
    // message of its own, apart from the one for other schemes. A scheme must match whole, so
    // "httpx" is refused, as is an empty one.
    const Case cases[] = {
        {"http", "http", nullptr},
        {"http", "https", nullptr},
        {"https", "https", nullptr},
        {"HTTPS", "Https", nullptr},
        {"https", "http", "a redirect from https to http"},
        {"HTTPS", "hTTp", "a redirect from https to http"},
        {"https", "file", "a redirect to something other than an http or https URL"},
        {"http", "ftp", "a redirect to something other than an http or https URL"},
        {"https", "", "a redirect to something other than an http or https URL"},
        {"https", "httpx", "a redirect to something other than an http or https URL"},
    };
    for (const Case& c : cases) {
        const Result<void> allowed = check_redirect(c.from, c.to);
        if (c.refusal == nullptr) {
            // The streamed text is evaluated only if the check fails, so error() is not read from
            // a success.
            EXPECT_TRUE(allowed) << c.from << " -> " << c.to << ": " << allowed.error();
        } else {
            // ASSERT ends the test here, so the next line reads the error only of a refusal.
            ASSERT_FALSE(allowed) << c.from << " -> " << c.to;
            EXPECT_EQ(allowed.error(), c.refusal) << c.from << " -> " << c.to;
        }
    }
}

}  // namespace
}  // namespace vessaro::shell
