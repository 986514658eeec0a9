#include "shell/accelerator.h"

#include <gtest/gtest.h>

namespace vessaro::shell {
namespace {

TEST(Accelerator, WritesTheMenuNotationInTheToolkitsNotation) {
    struct Case {
        const char* menu;
        const char* gtk;
    };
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
