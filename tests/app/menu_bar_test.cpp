/*
 * Holds the menu bar to its declared action ids and shortcuts, and follows a chosen item to the
 * event it becomes. build_menu returns submenus of items, of which those of kind Own carry the ids
 * and accelerators checked here. on_menu_action takes such an id, or a string starting with
 * tabctx:, and emits an event to a window through the platform it is given. FakeShell records the
 * events and window operations, and its focused label steers where they go.
 */
#include "app/menu_bar.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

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

    // Every accelerator of each item, the one the menu shows first.
    std::map<std::string, std::vector<std::string>> accelerators;
    // A multiset keeps repeats, so a shortcut claimed by two items is counted twice in the last
    // loop. A plain set would hide the clash.
    std::multiset<std::string> every;
    for (const auto& menu : menus) {
        for (const auto& item : menu.items) {
            if (item.kind == shell::MenuItem::Kind::Own) {
                auto& keys = accelerators[item.id];
                // An item without a shortcut would add an empty string here, so two such items
                // would also fail the uniqueness check.
                keys.push_back(item.accelerator);
                keys.insert(keys.end(), item.more_accelerators.begin(),
                            item.more_accelerators.end());
                every.insert(keys.begin(), keys.end());
            }
        }
    }
    // This has to come before the lookups below, because operator[] adds an entry for an id that
    // is missing. A missing id then fails its own comparison with an empty key list.
    EXPECT_EQ(accelerators.size(), 26u);
    using Keys = std::vector<std::string>;
    EXPECT_EQ(accelerators["new_incognito_window"], Keys{"CmdOrCtrl+Shift+N"});
    EXPECT_EQ(accelerators["new_window"], Keys{"CmdOrCtrl+N"});
    EXPECT_EQ(accelerators["inspect"], Keys{"CmdOrCtrl+Alt+I"});
    EXPECT_EQ(accelerators["back"], (Keys{"Alt+Left", "CmdOrCtrl+["}));
    EXPECT_EQ(accelerators["forward"], (Keys{"Alt+Right", "CmdOrCtrl+]"}));
    EXPECT_EQ(accelerators["reload"], (Keys{"F5", "CmdOrCtrl+R"}));
    EXPECT_EQ(accelerators["hard_reload"], (Keys{"CmdOrCtrl+F5", "CmdOrCtrl+Shift+R"}));
    EXPECT_EQ(accelerators["prev_tab"],
              (Keys{"CmdOrCtrl+PageUp", "CmdOrCtrl+Shift+Tab", "CmdOrCtrl+Shift+["}));
    EXPECT_EQ(accelerators["next_tab"],
              (Keys{"CmdOrCtrl+PageDown", "CmdOrCtrl+Tab", "CmdOrCtrl+Shift+]"}));
    EXPECT_EQ(accelerators["zoom_in"], (Keys{"CmdOrCtrl++", "CmdOrCtrl+=", "CmdOrCtrl+KP_Add"}));
    EXPECT_EQ(accelerators["zoom_reset"], (Keys{"CmdOrCtrl+0", "CmdOrCtrl+KP_0"}));
    EXPECT_EQ(accelerators["select_tab_1"], Keys{"CmdOrCtrl+1"});
    EXPECT_EQ(accelerators["select_tab_8"], Keys{"CmdOrCtrl+8"});
    EXPECT_EQ(accelerators["select_last_tab"], Keys{"CmdOrCtrl+9"});
    // No key is claimed by two items.
    for (const auto& key : every) {
        EXPECT_EQ(every.count(key), 1u) << key;
    }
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
    // Compared as multisets, so the order of the items is free, but an id that is repeated, absent
    // from the menu or undeclared makes the test fail.
    EXPECT_EQ(own, std::multiset<std::string>(declared.begin(), declared.end()));
}

TEST(MenuBar, SendsActionsToTheFocusedWindowOrMain) {
    FakeShell shell;
    on_menu_action(shell.platform, "new_tab");
    shell.windows.focused = "win-3";
    on_menu_action(shell.platform, "reload");
    // An unknown id is dropped without an event, so three calls leave two events.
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
    // The bare prefix is still a tab menu choice: it gives an event with an empty payload and is
    // not dropped like an unknown id.
    on_menu_action(shell.platform, "tabctx:");

    const auto emitted = shell.events.emitted();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0].event, "menu://tab-action");
    EXPECT_EQ(emitted[0].payload, R"({"t":"close","id":"t1"})");
    EXPECT_EQ(emitted[1].payload, "");
}

}  // namespace
}  // namespace vessaro::app
