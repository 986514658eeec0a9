/*
 * Checks that popup_tab_menu turns the chrome's entries into native menu items, shows them over
 * the calling window and hands back the reason when it cannot. The fake shell records each popup
 * with its window and items for the tests to compare.
 */
#include "windows/tab_menu.h"

#include <gtest/gtest.h>

#include "support/fake_shell.h"

namespace vessaro::windows {
namespace {

using test::FakeShell;
using Kind = shell::ContextMenuItem::Kind;

TEST(TabMenu, TurnsTheChromesEntriesIntoNativeItemsWithPrefixedIds) {
    FakeShell shell;
    const std::vector<CtxMenuItem> items = {
        {R"({"t":"moveToNewWindow","tabId":"t1"})", "Move to New Window", false, false},
        {"ignored", "Also ignored", true, true},
        {"same", "Checked", false, true},
        {"same", "Plain", false, false},
    };
    ASSERT_TRUE(popup_tab_menu(shell.platform, "main", items));
    const auto popups = shell.windows.popups();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].window, "main");
    const auto& native = popups[0].items;
    ASSERT_EQ(native.size(), 4u);
    EXPECT_EQ(native[0].kind, Kind::Item);
    // The id follows the prefix unchanged, even when it is JSON text, so removing the prefix gives
    // back the chrome's own id.
    EXPECT_EQ(native[0].id, R"(tabctx:{"t":"moveToNewWindow","tabId":"t1"})");
    EXPECT_EQ(native[0].title, "Move to New Window");
    EXPECT_TRUE(native[0].enabled);
    // The separator flag wins over the checked flag, and the entry's id and title are dropped.
    EXPECT_EQ(native[1].kind, Kind::Separator);
    EXPECT_EQ(native[1].id, "");
    EXPECT_EQ(native[1].title, "");
    EXPECT_EQ(native[2].kind, Kind::Check);
    EXPECT_TRUE(native[2].checked);
    EXPECT_EQ(native[2].id, "tabctx:same");
    EXPECT_EQ(native[3].kind, Kind::Item);
    // Equal ids are neither merged nor refused.
    EXPECT_EQ(native[3].id, "tabctx:same");

    // An empty list still pops up a menu, one without items.
    ASSERT_TRUE(popup_tab_menu(shell.platform, "main", {}));
    EXPECT_TRUE(shell.windows.popups().back().items.empty());
}

TEST(TabMenu, FailsForAMissingWindowOrAMenuThatCannotBeShown) {
    FakeShell shell;
    auto missing = popup_tab_menu(shell.platform, "win-4", {{"a", "A"}});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "window win-4 missing");

    shell.windows.refuse_popups = "the menu could not take the pointer";
    auto refused = popup_tab_menu(shell.platform, "main", {{"a", "A"}});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the menu could not take the pointer");
    // The menu was asked for once, over the caller's window, and not tried again.
    EXPECT_EQ(shell.windows.operations(), std::vector<std::string>{"refused popup main"});
}

}  // namespace
}  // namespace vessaro::windows
