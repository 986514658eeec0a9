// Preconnect: origin keys, the ports the engine refuses, the per-origin throttle and the
// table's cap with a clock the test sets, the desktop's proxy settings, and a warm-up against a
// local listener that must connect and send nothing.

#include "tabs/preconnect.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "support/download_settings.h"
#include "support/fake_shell.h"
#include "tabs/restricted_ports.h"
#include "tabs/tabs.h"

namespace vessaro::tabs {
namespace {

using namespace std::chrono_literals;
using Clock = RecentWarmups::Clock;

TEST(PreconnectTarget, KeysAnOriginWithItsPortAlwaysWritten) {
    struct Case {
        const char* url;
        const char* key;
    };
    // A missing port is filled in from the scheme, 443 for https and 80 for http, and the host is
    // lower-cased. Path and query are dropped, so addresses of one origin share one key.
    const Case cases[] = {
        {"https://example.com/a?b", "https://example.com:443"},
        {"https://example.com:443/", "https://example.com:443"},
        {"http://example.com/", "http://example.com:80"},
        {"http://Example.COM:8080/x", "http://example.com:8080"},
        {"https://[::1]:8443/", "https://[::1]:8443"},
    };
    for (const auto& c : cases) {
        auto target = preconnect_target(c.url);
        ASSERT_TRUE(target) << c.url;
        EXPECT_EQ(target->key, c.key);
    }
    // The key keeps the brackets of an IPv6 address, but the host goes without them, as the
    // system's address functions expect.
    EXPECT_EQ(preconnect_target("https://[::1]:8443/")->host, "::1");
    for (const char* url : {"ftp://example.com/", "file:///etc/hosts", "about:blank", "data:,x",
                            "javascript:1", "not a url", "example.com", ""}) {
        EXPECT_FALSE(preconnect_target(url)) << url;
    }
}

TEST(PreconnectTarget, IsNothingOnAPortTheEngineRefuses) {
    // The ends of the list, ports an attacker would aim at (mail, ssh, X11, IRC, SIP) and the
    // most recent additions.
    for (const char* url :
         {"http://example.com:1/",      "https://example.com:7/",   "http://example.com:21/",
          "http://example.com:22/",     "http://example.com:25/",   "https://example.com:110/",
          "http://example.com:143/",    "http://example.com:587/",  "http://example.com:993/",
          "http://example.com:2049/",   "http://example.com:4190/", "http://example.com:5060/",
          "http://example.com:5061/",   "http://example.com:6000/", "http://example.com:6665/",
          "http://example.com:6669/",   "http://example.com:6679/", "http://example.com:6697/",
          "https://example.com:10080/", "http://127.0.0.1:6667/",   "http://[::1]:25/"}) {
        EXPECT_FALSE(preconnect_target(url)) << url;
    }
    // Their neighbours, the defaults and the usual development ports are warmed.
    for (const char* url :
         {"http://example.com:2/", "http://example.com:24/", "http://example.com:26/",
          "http://example.com:80/", "https://example.com:443/", "http://example.com:6664/",
          "http://example.com:6670/", "http://example.com:8080/", "https://example.com:8443/",
          "http://example.com:10079/", "http://example.com:10081/", "http://127.0.0.1:5173/",
          "http://example.com:65535/"}) {
        EXPECT_TRUE(preconnect_target(url)) << url;
    }
    size_t restricted = 0;
    // The counter is wider than a port: a 16-bit one would wrap from 65535 to 0 and the loop would
    // not end.
    for (uint32_t port = 0; port <= 65535; ++port) {
        restricted += is_restricted_port(static_cast<uint16_t>(port)) ? 1 : 0;
    }
    // The samples above could miss a port added to or dropped from the list; the total over the
    // whole range does not, so a change of the list's size needs a change here.
    EXPECT_EQ(restricted, 82u);
}

TEST(WarmUnlessProxied, WarmsOnlyWhatTheDesktopConnectsToDirectly) {
    test::FakeHttp http;
    http.proxy("https://proxied.example:443");
    std::vector<std::string> warmed;
    auto warm_up = [&](const PreconnectTarget& t) { warmed.push_back(t.key); };
    warm_unless_proxied(http, *preconnect_target("https://proxied.example/a"), warm_up);
    warm_unless_proxied(http, *preconnect_target("https://direct.example/a"), warm_up);
    EXPECT_EQ(warmed, std::vector<std::string>{"https://direct.example:443"});
    // Both origins are looked up, in call order, but the warm-up runs only for the one without a
    // proxy.
    EXPECT_EQ(http.proxy_lookups(), (std::vector<std::string>{"https://proxied.example:443",
                                                              "https://direct.example:443"}));
}

// A loopback listener on a port of the system's choosing.
class Listener {
public:
    Listener() {
        // The zeroed address asks for port 0, which lets the system choose a free one.
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The steps depend on each other and stop at the first failure, which leaves m_port at 0.
        // getsockname writes the chosen port back into the same structure, in network byte order.
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            listen(m_fd, 4) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~Listener() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    // A copy would close the same descriptor a second time.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int fd() const { return m_fd; }
    uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

TEST(Preconnect, AsksThePlatformAboutProxiesAndWarmsADirectOrigin) {
    test::FakeShell shell;
    downloads::Downloads downloads{shell.platform, test::download_settings()};
    Tabs tabs{shell.platform, downloads};
    Listener listener;
    ASSERT_NE(listener.port(), 0);
    const std::string origin = "http://127.0.0.1:" + std::to_string(listener.port());
    // Proxied, restricted and unparsable targets are asked about at most and never warmed.
    shell.http.proxy("http://localhost:" + std::to_string(listener.port()));
    ASSERT_TRUE(preconnect(tabs, "http://localhost:" + std::to_string(listener.port()) + "/x"));
    ASSERT_TRUE(preconnect(tabs, "http://127.0.0.1:25/"));
    ASSERT_TRUE(preconnect(tabs, "not a url"));
    ASSERT_TRUE(preconnect(tabs, origin + "/page"));
    // Two lookups for four calls: the restricted port and the unparsable text are dropped before
    // the platform is asked.
    EXPECT_EQ(
        shell.http.proxy_lookups(),
        (std::vector<std::string>{"http://localhost:" + std::to_string(listener.port()), origin}));
    // The direct origin is warmed: its connection arrives.
    pollfd waiting{listener.fd(), POLLIN, 0};
    // The connection may arrive after preconnect has returned, so the test waits up to 10 s for it
    // before calling accept, which could otherwise block for good.
    ASSERT_EQ(poll(&waiting, 1, 10000), 1);
    const int connection = accept(listener.fd(), nullptr, nullptr);
    ASSERT_GE(connection, 0);
    close(connection);
}

TEST(RecentWarmups, ThrottlesAnOriginForEightWholeSeconds) {
    RecentWarmups recent;
    const auto t0 = Clock::time_point(100s);
    std::vector<std::string> started;
    // The time is passed in, so the test covers nine seconds without waiting.
    auto call = [&](const char* url, Clock::time_point at) {
        preconnect_at(url, recent, at,
                      [&](const PreconnectTarget& t) { started.push_back(t.key); });
    };
    // The second and third calls share the first one's key and come 3 s and 7.999 s after it, so
    // they are refused. The http address has a key of its own. At 8 s the origin starts again, so
    // refused calls do not extend the wait; at 9 s it is only one second into the new one.
    call("https://example.com/", t0);
    call("https://example.com:443/other", t0 + 3s);
    call("https://example.com/", t0 + 7999ms);
    call("http://example.com/", t0 + 1s);
    call("https://example.com/", t0 + 8s);
    call("https://example.com/", t0 + 9s);
    EXPECT_EQ(started, (std::vector<std::string>{"https://example.com:443", "http://example.com:80",
                                                 "https://example.com:443"}));
}

TEST(RecentWarmups, PrunesOldEntriesAndEmptiesAFullTable) {
    RecentWarmups recent;
    const auto t0 = Clock::time_point(1000s);
    // One short of the 128 entries the table can hold, all fresh at t0.
    for (int i = 0; i < 127; ++i) {
        ASSERT_TRUE(recent.admit("https://h" + std::to_string(i) + ":443", t0));
    }
    EXPECT_EQ(recent.size(), 127u);
    ASSERT_TRUE(recent.admit("https://h127:443", t0 + 1s));
    EXPECT_EQ(recent.size(), 128u);
    // 128 fresh entries remain after pruning, so the table is emptied before the new key.
    ASSERT_TRUE(recent.admit("https://h128:443", t0 + 2s));
    EXPECT_EQ(recent.size(), 1u);
    // Entries reach 8 seconds of age and are pruned at the next recording.
    ASSERT_TRUE(recent.admit("https://a:443", t0 + 3s));
    // At 10 s the entry for h128, recorded at 2 s, is exactly 8 s old and goes. The one for a,
    // recorded at 3 s, is 7 s old and stays, which makes two with b.
    ASSERT_TRUE(recent.admit("https://b:443", t0 + 10s));
    EXPECT_EQ(recent.size(), 2u);
    // Admitted because its old entry was pruned by the call before.
    ASSERT_TRUE(recent.admit("https://h128:443", t0 + 10s));
}

TEST(Warm, ConnectsAndClosesWithoutSendingAnything) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Listening starts before the thread does, so the connection is queued even if it comes ahead
    // of accept.
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    std::thread warming(warm, std::string("127.0.0.1"), ntohs(address.sin_port));
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 10000), 1);
    const int connection = accept(listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);
    // After the join the warm-up has finished, so what can be read next is either a byte it sent
    // or the end of the stream, for which read returns 0.
    warming.join();
    char byte = 0;
    pollfd reading{connection, POLLIN, 0};
    ASSERT_EQ(poll(&reading, 1, 10000), 1);
    EXPECT_EQ(read(connection, &byte, 1), 0) << "the warm-up sent data";
    close(connection);
    close(listener);
}

TEST(Warm, GivesUpQuietlyOnARefusedPort) {
    const auto start = std::chrono::steady_clock::now();
    // The call must come back without throwing, and within 30 s; how the attempt ended is not
    // looked at.
    warm("127.0.0.1", 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

}  // namespace
}  // namespace vessaro::tabs
