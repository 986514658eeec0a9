/*
 * Tests two texts made for the browser's own pages: the content security policy, built from a list
 * of origins or from a Config, and the script line that hands a page its configuration. The policy
 * tests cut out the connect-src directive and compare it whole, so an extra source fails as surely
 * as a missing one. The configuration tests strip the statement around the JSON and parse the
 * rest, so they see the values a page would read.
 */
#include "shell/asset_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/config.h"
#include "base/json.h"

namespace vessaro::shell {
namespace {

// Returns the directive without its closing semicolon. A policy lacking connect-src makes substr
// throw, which fails the test; a directive that ends the policy is returned up to the end.
std::string connect_directive(const std::string& policy) {
    const auto start = policy.find("connect-src");
    return policy.substr(start, policy.find(';', start) - start);
}

TEST(AssetPolicy, NamesAPlainHttpLoopbackServiceOriginExactlyAndNothingElse) {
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
        // Plain http reaches only this machine.
        {"http://a.test", "connect-src 'self' https: wss:"},
        {"http://vessaro.com:80", "connect-src 'self' https: wss:"},
        {"http://127.0.0.2:9", "connect-src 'self' https: wss: http://127.0.0.2:9"},
        {"http://127.0.0.1", "connect-src 'self' https: wss: http://127.0.0.1"},
        {"http://127.0.0.1.evil.test", "connect-src 'self' https: wss:"},
        {"http://127.0.0.256:9", "connect-src 'self' https: wss:"},
        {"http://128.0.0.1:9", "connect-src 'self' https: wss:"},
        {"http://localhost.evil.test:9", "connect-src 'self' https: wss:"},
        {"http://127.0.0.1:9:9", "connect-src 'self' https: wss:"},
        {"http://127.0.0.1:", "connect-src 'self' https: wss:"},
        {"http://user@127.0.0.1:9", "connect-src 'self' https: wss:"},
    };
    for (const auto& c : cases) {
        const std::string policy =
            asset_content_security_policy(std::vector<std::string>{c.origin});
        EXPECT_EQ(connect_directive(policy), c.connect) << c.origin;
        EXPECT_EQ(policy.find(" http: "), std::string::npos) << c.origin;
        // The semicolon right after 'self' shows that no origin, not even the one carrying
        // "script-src *", added a script source.
        EXPECT_NE(policy.find("script-src 'self';"), std::string::npos) << c.origin;
        EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << c.origin;
    }
}

TEST(AssetPolicy, ReleaseNamesNoHttpOriginAndDevelopmentNamesEachLoopbackOriginOnce) {
    struct Case {
        const char* name;
        Config config;
        const char* connect;
    };
    // Starts from the release defaults and points two addresses at plain http hosts beyond this
    // machine; neither may appear.
    Config emulator_elsewhere;
    emulator_elsewhere.account_emulator_origin = "http://10.0.0.5:9099";
    emulator_elsewhere.google_token_endpoint = "http://oauth2.googleapis.com/token";
    Config apart = development_config(8787);
    apart.account_emulator_origin = "http://127.0.0.1:9099";
    const Case cases[] = {
        {"release", Config{}, "connect-src 'self' https: wss:"},
        {"development", development_config(8787),
         "connect-src 'self' https: wss: http://127.0.0.1:8787 http://127.0.0.2:8787"},
        {"emulator apart", apart,
         "connect-src 'self' https: wss: http://127.0.0.1:8787 http://127.0.0.1:9099 "
         "http://127.0.0.2:8787"},
        {"plain http beyond this machine", emulator_elsewhere, "connect-src 'self' https: wss:"},
    };
    for (const auto& c : cases) {
        const std::string policy = asset_content_security_policy(c.config);
        EXPECT_EQ(connect_directive(policy), c.connect) << c.name;
        EXPECT_EQ(policy.find(" http: "), std::string::npos) << c.name;
        // Covers the same source standing last in its directive, where a semicolon follows it and
        // not a space.
        EXPECT_EQ(policy.find(" http:;"), std::string::npos) << c.name;
    }
}

// The configuration line as a page reads it: the statement, then the frozen object's JSON.
Json line_object(const std::string& line) {
    const std::string head = "var __VESSARO_SHELL_CONFIG__ = Object.freeze(";
    EXPECT_TRUE(line.starts_with(head)) << line;
    EXPECT_TRUE(line.ends_with(");\n")) << line;
    // The 3 is the length of the ");" and newline checked above, so exactly the JSON between the
    // brackets is parsed.
    auto parsed = parse_json(line.substr(head.size(), line.size() - head.size() - 3));
    EXPECT_TRUE(parsed) << line;
    // Text that does not parse has already failed the test; the null lets the caller carry on
    // without reading an empty result.
    return parsed.value_or(Json());
}

TEST(ShellConfigLine, CarriesTheServiceAndTheAccountConfiguration) {
    const Json release = line_object(shell_config_line("main", Config{}, std::nullopt));
    // Comparing the whole text also fixes the order of the members and shows that `composited` is
    // left out when no value is given.
    EXPECT_EQ(
        to_json_text(release),
        R"({"label":"main","serviceOrigin":"https://vessaro.com","serviceDomain":"vessaro.com",)"
        R"("trustLoopbackHosts":false,"account":{"apiKey":"","authDomain":"","projectId":"",)"
        R"("storageBucket":"","messagingSenderId":"","appId":""},"googleClientId":"",)"
        R"("googleAuthEndpoint":"https://accounts.google.com/o/oauth2/v2/auth",)"
        R"("googleTokenEndpoint":"https://oauth2.googleapis.com/token","emulatorOrigin":""})");

    // With a value given for the last argument, `composited` appears in the object.
    const Json development =
        line_object(shell_config_line("omnibox-main", development_config(8787), true));
    EXPECT_EQ(development["serviceOrigin"], "http://127.0.0.1:8787");
    EXPECT_EQ(development["trustLoopbackHosts"], true);
    EXPECT_EQ(development["account"]["apiKey"], "demo-vessaro-local-stand-in-key-0000000");
    EXPECT_EQ(development["account"]["projectId"], "demo-vessaro");
    EXPECT_EQ(development["googleClientId"], "000000000000-vessaro-dev.apps.googleusercontent.com");
    EXPECT_EQ(development["googleAuthEndpoint"], "http://127.0.0.2:8787/o/oauth2/v2/auth");
    EXPECT_EQ(development["googleTokenEndpoint"], "http://127.0.0.2:8787/token");
    EXPECT_EQ(development["emulatorOrigin"], "http://127.0.0.1:8787");
    EXPECT_EQ(development["composited"], true);

    // Text that would end the statement stays inside its JSON string.
    Config hostile;
    // Unescaped, the leading quote would close the string, and the characters after it the object
    // and the call.
    hostile.account_service.api_key = "\"});alert(1);//</script>";
    const std::string line = shell_config_line("main", hostile, std::nullopt);
    // Getting the same key back shows that it was escaped and that nothing was lost on the way.
    EXPECT_EQ(line_object(line)["account"]["apiKey"], hostile.account_service.api_key);
}

}  // namespace
}  // namespace vessaro::shell
