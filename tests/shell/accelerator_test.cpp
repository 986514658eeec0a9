/*
 * Holds gtk_accelerator to a table of menu shortcuts and the GTK spelling expected for each, with
 * an empty string where a shortcut names no key.
 */
#include "shell/accelerator.h"

#include <gtest/gtest.h>

namespace vessaro::shell {
namespace {

TEST(Accelerator, WritesTheMenuNotationInTheToolkitsNotation) {
    struct Case {
        const char* menu;
        const char* gtk;
    };
    // CmdOrCtrl, CommandOrControl and Ctrl all become <Primary>, and Option is Alt. Letters turn
    // to lower case even with Shift: "CmdOrCtrl+Shift+N" gives "<Primary><Shift>n". Punctuation
    // takes its key name, while names such as F5 and KP_Add pass unchanged.
    const Case cases[] = {
        {"CmdOrCtrl+T", "<Primary>t"},
        {"CmdOrCtrl+Shift+N", "<Primary><Shift>n"},
        {"Ctrl+Alt+I", "<Primary><Alt>i"},
        {"CommandOrControl+Option+x", "<Primary><Alt>x"},
        {"CmdOrCtrl+[", "<Primary>bracketleft"},
        {"CmdOrCtrl+Shift+]", "<Primary><Shift>bracketright"},
        {"CmdOrCtrl+-", "<Primary>minus"},
        // A trailing "+" is the plus key.
        {"CmdOrCtrl++", "<Primary>plus"},
        {"+", "plus"},
        {"F5", "F5"},
        {"Shift+Tab", "<Shift>Tab"},
        {"CmdOrCtrl+=", "<Primary>equal"},
        {"CmdOrCtrl+PageUp", "<Primary>Page_Up"},
        {"Ctrl+PageDown", "<Primary>Page_Down"},
        {"Alt+Left", "<Alt>Left"},
        {"CmdOrCtrl+F5", "<Primary>F5"},
        {"CmdOrCtrl+KP_Add", "<Primary>KP_Add"},
        {"CmdOrCtrl+9", "<Primary>9"},
        // Without a key there is no accelerator.
        {"", ""},
        {"CmdOrCtrl+Shift", ""},
        {"CmdOrCtrl+", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gtk_accelerator(c.menu), c.gtk) << c.menu;
    }
}

}  // namespace
}  // namespace vessaro::shell
