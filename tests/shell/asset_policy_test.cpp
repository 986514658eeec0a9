#include "shell/asset_policy.h"

#include <gtest/gtest.h>

#include <string>

namespace vessaro::shell {
namespace {

std::string connect_directive(const std::string& policy) {
    const auto start = policy.find("connect-src");
    return policy.substr(start, policy.find(';', start) - start);
}

TEST(AssetPolicy, NamesAPlainHttpServiceOriginExactlyAndNothingElse) {
    struct Case {
        const char* origin;
        const char* connect;
    };
    const Case cases[] = {
        {"https://vessaro.com", "connect-src 'self' https: wss:"},
        {"http://127.0.0.1:8787", "connect-src 'self' https: wss: http://127.0.0.1:8787"},
        {"http://localhost:5000", "connect-src 'self' https: wss: http://localhost:5000"},
        {"http://[::1]:9", "connect-src 'self' https: wss: http://[::1]:9"},
        {"http://", "connect-src 'self' https: wss:"},
        {"http:", "connect-src 'self' https: wss:"},
        {"", "connect-src 'self' https: wss:"},
        {"http://a.test; script-src *", "connect-src 'self' https: wss:"},
        {"http://a.test/path", "connect-src 'self' https: wss:"},
        {"http://A.test", "connect-src 'self' https: wss:"},
        {"ftp://a.test", "connect-src 'self' https: wss:"},
    };
    for (const auto& c : cases) {
        const std::string policy = asset_content_security_policy(c.origin);
        EXPECT_EQ(connect_directive(policy), c.connect) << c.origin;
        EXPECT_EQ(policy.find(" http: "), std::string::npos) << c.origin;
        EXPECT_NE(policy.find("script-src 'self';"), std::string::npos) << c.origin;
        EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << c.origin;
    }
}

}  // namespace
}  // namespace vessaro::shell
