#pragma once

// Overlay panels: the omnibox suggestion list, a drop-down menu and tool panels, each a small
// transparent window that loads the chrome in an overlay mode, floats above its owner browser
// window, and moves with it. The owner's chrome shows, resizes and hides them; their pages talk
// back through broadcast pick events and tool events. The native side never reads what they
// show.

#include <cstdint>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "shell/shell.h"
#include "windows/window_manager.h"

namespace vessaro::windows {

// Where hidden omnibox and menu panels wait, in logical pixels: far off every screen, alive.
inline constexpr shell::Point kParkedPanelPosition{-20000, -20000};

// A physical screen coordinate: rounded to the nearest whole pixel, halves away from zero,
// and saturated to the signed 32-bit range (NaN becomes 0).
int32_t to_screen_pixel(double value);

struct ScreenPosition {
    int32_t x = 0;
    int32_t y = 0;
};

// A panel's position on screen for a point (`x`, `y`) given in logical pixels of the owner's
// content area, whose origin is `inner` (physical) at `scale` physical pixels per logical one.
ScreenPosition panel_screen_position(double scale, shell::Point inner, double x, double y);

// The statements that define the overlay globals in a panel's page.
std::string omnibox_panel_script(const std::string& owner);
std::string menu_panel_script(const std::string& owner);
// `data` first, then `owner`, then `tool`; `data` is null when it was absent.
std::string tool_panel_script(const std::string& tool, const std::string& owner, const Json& data);

// Commands. Positions and sizes are logical; positions are relative to the owner's content
// area. An owner that does not exist makes every command succeed without effect.
Result<Json> show_omnibox_overlay(shell::Shell& shell, std::string owner, double x, double y,
                                  double width, double height);
Result<Json> resize_omnibox_overlay(shell::Shell& shell, std::string owner, double width,
                                    double height);
Result<Json> hide_omnibox_overlay(shell::Shell& shell, std::string owner);
Result<Json> omnibox_render(shell::Shell& shell, std::string owner, Json payload);
Result<Json> omnibox_pick(shell::Shell& shell, std::string owner, uint32_t index);

Result<Json> show_menu_overlay(shell::Shell& shell, std::string owner, double x, double y,
                               double width, double height);
Result<Json> hide_menu_overlay(shell::Shell& shell, std::string owner);
Result<Json> menu_render(shell::Shell& shell, std::string owner, Json payload);
Result<Json> menu_pick(shell::Shell& shell, std::string owner, uint32_t index);

Result<Json> show_tool_overlay(shell::Shell& shell, std::string tool, std::string owner, double x,
                               double y, double width, double height, bool focusable, Json data);
Result<Json> resize_tool_overlay(shell::Shell& shell, std::string tool, std::string owner, double x,
                                 double y, double width, double height);
Result<Json> hide_tool_overlay(shell::Shell& shell, std::string tool, std::string owner);
Result<Json> tool_emit(shell::Shell& shell, std::string owner, std::string event, Json payload);

// A tool panel gained or lost the keyboard focus (labels longer than four characters that
// begin with "tool-"). One that loses the focus after having had it closes, and its owner's
// chrome hears "tool://closed"; one that never had it stays.
void tool_panel_focus_changed(WindowManager& windows, const std::string& label, bool focused);

}  // namespace vessaro::windows
