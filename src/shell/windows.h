#pragma once

// Top-level windows by unique label, the pointer on screen and context menus over windows.
// Toolkit-free; every method may be called from any thread (see shell.h).

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "shell/geometry.h"

namespace vessaro::shell {

// A top-level window with one chrome web view that loads a page of the built-in assets.
struct WindowSpec {
    std::string label;
    std::string title;
    Size inner_size;
    Size min_inner_size;
    // The built-in page to load, relative to the assets' root.
    std::string page = "index.html";
    // Runs in the chrome web view at document start, after the shell's own bridge script and
    // before any page script.
    std::string init_script;

    // Browser windows keep the defaults; overlay panels change them.
    bool decorated = true;
    // The window and its chrome web view draw nothing where the page draws nothing (what shows
    // through needs a compositing manager).
    bool transparent = false;
    bool shadow = true;
    // Whether the window takes the keyboard focus when it appears; otherwise it only gets it
    // when the user clicks into it or it is focused later.
    bool focus_on_create = true;
    bool visible = true;
    bool skip_taskbar = false;
    // Whether the user can resize the window; the program still can, with set_window_size.
    bool resizable = true;
    // An unmanaged window is left to the program alone: the window manager never focuses,
    // decorates, stacks or moves it, so it shows above the windows it manages, takes clicks
    // without taking the focus, and can be placed anywhere, far off every screen included.
    bool managed = true;
    // The panel stays above this window and moves with it.
    std::optional<std::string> attach_to;
    // Initial outer position in physical screen pixels; the window manager places it otherwise.
    std::optional<Point> position;
};

// An item of a context menu popped up over a window.
struct ContextMenuItem {
    enum class Kind { Item, Check, Separator };
    Kind kind = Kind::Item;
    std::string id;
    std::string title;
    bool checked = false;
    bool enabled = true;
};

// A question to the user in a dialog modal to a window: the question in bold, a line under it,
// and two buttons, the refusing one the default (Return, Escape and closing the dialog choose
// it). Texts are shown whole, wrapped, never cut short.
struct PermissionPrompt {
    std::string question;
    std::string detail;
    std::string refuse_label;
    std::string allow_label;
};

class Windows {
public:
    virtual ~Windows() = default;

    virtual bool has_window(const std::string& label) = 0;
    virtual std::vector<std::string> window_labels() = 0;
    virtual std::optional<std::string> focused_window() = 0;
    virtual Result<void> create_window(WindowSpec spec) = 0;
    virtual void close_window(const std::string& label) = 0;
    virtual void set_window_size(const std::string& label, Size size, Unit unit) = 0;
    virtual void set_window_position(const std::string& label, Point position, Unit unit) = 0;
    virtual void set_window_visible(const std::string& label, bool visible) = 0;
    virtual void focus_window(const std::string& label) = 0;
    // Raises the window and moves its keyboard focus from whatever page has it to its chrome.
    virtual void focus_chrome(const std::string& label) = 0;
    virtual void set_window_title(const std::string& label, const std::string& title) = 0;
    virtual std::optional<std::string> window_title(const std::string& label) = 0;
    virtual std::optional<int> window_scale_factor(const std::string& label) = 0;
    // The content area's origin on screen, in physical pixels.
    virtual std::optional<Point> window_inner_position(const std::string& label) = 0;
    // The content area's size, in logical pixels.
    virtual std::optional<Size> window_inner_size(const std::string& label) = 0;
    virtual bool is_window_visible(const std::string& label) = 0;
    // The pointer's position on screen, in physical pixels.
    virtual std::optional<Point> cursor_position() = 0;

    // Pops a menu up at the pointer over `window_label` and returns without waiting for a
    // choice; choices go to the menu handler. Fails when the window is missing or not shown, or
    // when the menu cannot take the pointer.
    virtual Result<void> popup_context_menu(const std::string& window_label,
                                            std::vector<ContextMenuItem> items) = 0;

    // Shows `prompt` modal to the window that holds the web view `web_view_label` and hands the
    // user's answer to `on_answer` once, on the main thread: true for the allowing button. The
    // dialog is closed unanswered, and `on_answer` gets false, when the web view or its window
    // goes away or dismiss_prompts is called for it; also at once when the web view is missing.
    virtual void show_prompt(const std::string& web_view_label, PermissionPrompt prompt,
                             std::function<void(bool allowed)> on_answer) = 0;
    // Closes the web view's open prompts as refused.
    virtual void dismiss_prompts(const std::string& web_view_label) = 0;
};

}  // namespace vessaro::shell
