/*
 * Compares the generated JavaScript assignment as exact text, so a change in key order or spacing
 * fails.
 */
#include "windows/window_seed.h"

#include <gtest/gtest.h>

namespace vessaro::windows {
namespace {

TEST(WindowSeed, ListsItsMembersInOrderAndOnlyThoseThatApply) {
    // An empty url is still written, while a nullopt title drops its key.
    EXPECT_EQ(tearoff_seed_statement("", std::nullopt, true),
              R"(window.__VESSARO_TEAROFF__ = {"url":"","incognito":true};)");
    // Passing false omits incognito entirely; quotes in the title gain backslashes.
    EXPECT_EQ(
        tearoff_seed_statement("https://a.test/", "A \"quoted\" title", false),
        R"(window.__VESSARO_TEAROFF__ = {"url":"https://a.test/","title":"A \"quoted\" title"};)");
    EXPECT_EQ(tearoff_seed_statement("https://a.test/</script>", std::nullopt, false),
              R"(window.__VESSARO_TEAROFF__ = {"url":"https://a.test/</script>"};)");
}

}  // namespace
}  // namespace vessaro::windows
