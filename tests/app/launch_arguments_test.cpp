/*
 * Covers the way from command-line arguments to opened addresses. An argument is first turned into
 * an address or dropped, with relative file names resolved against a given directory.
 * seed_main_window can then move the first web or file address out of the list and into the main
 * window's init script, while open_launch_arguments sends each address as an event to a browser
 * window.
 */
#include "app/launch_arguments.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "support/fake_shell.h"
#include "support/temp_dir.h"

namespace vessaro::app {
namespace {

class LaunchArguments : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp) << m_temp.error();
        std::ofstream(m_temp / "page one.html") << "<p>hi</p>";
    }
    test::TempDir m_temp{"launch"};
    // Built from m_temp, so it must stay declared after it: members are initialized in declaration
    // order.
    std::string m_dir = m_temp.path().string();
};

TEST_F(LaunchArguments, TurnEachArgumentIntoWhatItAsksToOpen) {
    struct Case {
        std::string argument;
        std::optional<std::string> address;
    };
    // A relative name and its full path must give the same file URL, with the space as %20. Text
    // that is no URL comes back as typed; a flag or an empty argument gives nullopt, not an empty
    // address.
    const Case cases[] = {
        {"https://example.com/a b", "https://example.com/a%20b"},
        {"HTTP://Example.COM", "http://example.com/"},
        {"about:blank", "about:blank"},
        {"example.com", "example.com"},
        {"what is the weather", "what is the weather"},
        {"page one.html", "file://" + m_dir + "/page%20one.html"},
        {m_dir + "/page one.html", "file://" + m_dir + "/page%20one.html"},
        {"--verbose", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(address_from_argument(c.argument, m_dir), c.address) << c.argument;
    }
}

TEST_F(LaunchArguments, SeedTheMainWindowWithTheFirstAddressAndKeepTheRest) {
    shell::WindowSpec main;
    std::vector<std::string> args{"--flag", "https://a.test/", "https://b.test/"};
    // The last argument becomes the tab id in base 36: 36 * 36 + 35 has the digits 1, 0 and 35,
    // which gives early-10z.
    const auto early = seed_main_window(main, args, m_dir, 36 * 36 + 35);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->id, "early-10z");
    EXPECT_EQ(early->url, "https://a.test/");
    EXPECT_EQ(main.init_script,
              R"(window.__VESSARO_TEAROFF__ = {"url":"https://a.test/","tab":"early-10z"};)");
    // Only the address that was used leaves the list. The flag before it stays, so the position of
    // the address does not matter.
    EXPECT_EQ(args, (std::vector<std::string>{"--flag", "https://b.test/"}));
}

TEST_F(LaunchArguments, OnlyWebAndFileAddressesOpenBeforeTheChromeAsks) {
    // Text goes through the chrome's address field, and other schemes through its own rules.
    for (const std::string argument : {"example.com", "about:blank", "data:text/plain,x"}) {
        shell::WindowSpec main;
        std::vector<std::string> args{argument};
        EXPECT_FALSE(seed_main_window(main, args, m_dir, 1)) << argument;
        // The script may hold other content after a refusal, so only the absence of a tab entry is
        // checked.
        EXPECT_EQ(main.init_script.find("\"tab\""), std::string::npos) << main.init_script;
    }
    shell::WindowSpec main;
    std::vector<std::string> args{"page one.html"};
    const auto early = seed_main_window(main, args, m_dir, 1);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->url, "file://" + m_dir + "/page%20one.html");
}

TEST_F(LaunchArguments, OpenInTheFocusedBrowserWindowOrMain) {
    test::FakeShell shell;
    open_launch_arguments(shell.platform, {{"https://a.test/", "-x"}, m_dir});
    shell.windows.focused = "win-2";
    open_launch_arguments(shell.platform, {{"b.test"}, m_dir});
    // This label has focus but is no browser window label, so the event falls back to main.
    shell.windows.focused = "omni-win-2";
    open_launch_arguments(shell.platform, {{"c.test"}, m_dir});
    const auto emitted = shell.events.emitted();
    ASSERT_EQ(emitted.size(), 3u);
    EXPECT_EQ(emitted[0].target, "main");
    EXPECT_EQ(emitted[0].event, "tab://open-new");
    EXPECT_EQ(emitted[0].payload, "https://a.test/");
    EXPECT_EQ(emitted[1].target, "win-2");
    EXPECT_EQ(emitted[2].target, "main");
}

}  // namespace
}  // namespace vessaro::app
