// Preconnect: origin keys, the per-origin throttle and the table's cap with a clock the test
// sets, and a warm-up against a local listener that must connect and send nothing.

#include "tabs/preconnect.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace vessaro::tabs {
namespace {

using namespace std::chrono_literals;
using Clock = RecentWarmups::Clock;

TEST(PreconnectTarget, KeysAnOriginWithItsPortAlwaysWritten) {
    struct Case {
        const char* url;
        const char* key;
    };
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
    EXPECT_EQ(preconnect_target("https://[::1]:8443/")->host, "::1");
    for (const char* url : {"ftp://example.com/", "file:///etc/hosts", "about:blank", "data:,x",
                            "javascript:1", "not a url", "example.com", ""}) {
        EXPECT_FALSE(preconnect_target(url)) << url;
    }
}

TEST(RecentWarmups, ThrottlesAnOriginForEightWholeSeconds) {
    RecentWarmups recent;
    const auto t0 = Clock::time_point(100s);
    std::vector<std::string> started;
    auto call = [&](const char* url, Clock::time_point at) {
        preconnect_at(url, recent, at,
                      [&](const PreconnectTarget& t) { started.push_back(t.key); });
    };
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
    ASSERT_TRUE(recent.admit("https://b:443", t0 + 10s));
    EXPECT_EQ(recent.size(), 2u);
    ASSERT_TRUE(recent.admit("https://h128:443", t0 + 10s));
}

TEST(Warm, ConnectsAndClosesWithoutSendingAnything) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    std::thread warming(warm, std::string("127.0.0.1"), ntohs(address.sin_port));
    pollfd waiting{listener, POLLIN, 0};
    ASSERT_EQ(poll(&waiting, 1, 10000), 1);
    const int connection = accept(listener, nullptr, nullptr);
    ASSERT_GE(connection, 0);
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
    warm("127.0.0.1", 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
}

}  // namespace
}  // namespace vessaro::tabs
