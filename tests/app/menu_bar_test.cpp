#include "app/menu_bar.h"

#include <gtest/gtest.h>

#include <set>

#include "protocol/menu_actions.h"
#include "support/fake_shell.h"

namespace vessaro::app {
namespace {

using test::FakeShell;

TEST(MenuBar, HasSixSubmenusInOrderWithTheirShortcuts) {
    const auto menus = build_menu();
    std::vector<std::string> titles;
    for (const auto& menu : menus) {
        titles.push_back(menu.title);
    }
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Vessaro", "File", "Edit", "History", "View", "Window"}));

    std::map<std::string, std::string> accelerators;
    for (const auto& menu : menus) {
        for (const auto& item : menu.items) {
            if (item.kind == shell::MenuItem::Kind::Own) {
                accelerators[item.id] = item.accelerator;
            }
        }
    }
    EXPECT_EQ(accelerators.size(), 13u);
    EXPECT_EQ(accelerators["new_incognito_window"], "CmdOrCtrl+Shift+N");
    EXPECT_EQ(accelerators["inspect"], "CmdOrCtrl+Alt+I");
    EXPECT_EQ(accelerators["prev_tab"], "CmdOrCtrl+Shift+[");
}

TEST(MenuBar, OwnItemsAreTheDeclaredActionIdsEachOnce) {
    std::multiset<std::string> own;
    for (const auto& menu : build_menu()) {
        for (const auto& item : menu.items) {
            if (item.kind == shell::MenuItem::Kind::Own) {
                own.insert(item.id);
            }
        }
    }
    const auto& declared = protocol::menu_actions::kMenuActionIds;
    EXPECT_EQ(own, std::multiset<std::string>(declared.begin(), declared.end()));
}

TEST(MenuBar, SendsActionsToTheFocusedWindowOrMain) {
    FakeShell shell;
    on_menu_action(shell.platform, "new_tab");
    shell.windows.focused = "win-3";
    on_menu_action(shell.platform, "reload");
    on_menu_action(shell.platform, "something_else");

    const auto emitted = shell.events.emitted();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].target, "main");
    EXPECT_EQ(emitted[0].event, "menu://action");
    EXPECT_EQ(emitted[0].payload, "new_tab");
    EXPECT_EQ(emitted[1].target, "win-3");
    EXPECT_EQ(emitted[1].payload, "reload");
    // Only the actions that type into the chrome take the focus from the page.
    EXPECT_EQ(shell.windows.operations(), (std::vector<std::string>{"focus-chrome main"}));
}

TEST(MenuBar, ForwardsTabMenuChoicesWithoutTheirPrefix) {
    FakeShell shell;
    on_menu_action(shell.platform, R"(tabctx:{"t":"close","id":"t1"})");
    on_menu_action(shell.platform, "tabctx:");

    const auto emitted = shell.events.emitted();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].event, "menu://tab-action");
    EXPECT_EQ(emitted[0].payload, R"({"t":"close","id":"t1"})");
    EXPECT_EQ(emitted[1].payload, "");
}

}  // namespace
}  // namespace vessaro::app
