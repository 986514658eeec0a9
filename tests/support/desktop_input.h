#pragma once

// Real keyboard and pointer input on the session's display (through xdotool, which sends it
// as the X server's own input), and where the shell has placed windows and web views. For
// browser tests that drive the chrome as a user does.

#include <optional>
#include <string>

#include "shell/shell.h"

namespace vessaro::test {

// Raises the window and gives it the keyboard focus; false when the window manager did not.
bool activate_window(const std::string& window);

// Presses keys in xdotool's notation ("ctrl+t", "ctrl+shift+bracketright", "Return") in the
// focused window.
void press_keys(const std::string& keys);
void type_text(const std::string& text);
// Presses Ctrl+L in the window and waits until its address field has the keyboard focus. A
// key pressed while the machine is busy is now and then lost on its way through the X server;
// Ctrl+L can be pressed again without harm, so it is, twice at most. False when the field
// never had the focus.
bool focus_address_field(const std::string& window = "main");
// Presses Ctrl+T in the window and waits until its strip has one tab more and the new tab's
// address field has the focus. Ctrl+T is pressed again only when no tab came.
bool new_tab_with_keys(const std::string& window = "main");
// Types `text` into the window's focused address field and waits until the field holds it. The
// shortcut that focused the field reaches the chrome apart from the keys typed after it, so its
// select-all can land after the first key and the next key replaces it: then the field's text
// is selected and typed again. False when the field never held `text`.
bool type_address(const std::string& text, const std::string& window = "main");

// Moves the pointer to a point of the window's content area, in logical pixels, and clicks
// there with a button (1 the left one, 2 the middle one, 4 and 5 the wheel, 8 and 9 back and
// forward), holding the keys of `held` down ("ctrl", "ctrl+shift") for the click.
void point_in_window(const std::string& window, shell::Point point);
void click_in_window(const std::string& window, shell::Point point, int button = 1,
                     const std::string& held = "");
// Clicks the left button at a point of the screen, in physical pixels (for windows the shell
// does not name, such as dialogs).
void click_on_screen(shell::Point point);
// The two halves of a click, for what happens between them: the left button goes down at a
// point of the window, and later comes up wherever the pointer is.
void press_in_window(const std::string& window, shell::Point point);
void release_button();
// Turns the mouse's ordinary (vertical) wheel at a point of the window by `notches`: down
// (away from the user) when positive, up when negative.
void turn_wheel_in_window(const std::string& window, shell::Point point, int notches);

// The rectangle of the first element matching a CSS selector in a web view's page, in CSS
// pixels of its viewport.
std::optional<shell::Rect> element_rect(const std::string& label, const std::string& selector);

// Clicks the middle of the first element matching `selector` in the window's chrome.
bool click_chrome_element(const std::string& window, const std::string& selector, int button = 1);

// Where a tab web view sits in its window's content area and its size, as the shell placed it.
// A parked web view keeps its place but shows nowhere: this waits a few seconds for it to be
// shown, and answers nothing if it stays parked.
std::optional<shell::Rect> web_view_placement(const std::string& label);
// Whether a tab web view is parked: kept, but not shown in its window (false when there is no
// such web view).
bool web_view_parked(const std::string& label);

// Writes a PNG of the window (its frame excluded) to `path`.
bool capture_window(const std::string& window, const std::string& path);

}  // namespace vessaro::test
