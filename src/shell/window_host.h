#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/chrome_view.h"
#include "shell/shell.h"

namespace vessaro::shell {

class GtkShell;

// A window extent in whole pixels: at least 1 and at most what the X11 protocol can carry.
int window_extent(double pixels);
// A screen coordinate in whole pixels, rounded, saturated to the range of int.
int screen_coordinate(double pixels);

// One top-level window: its chrome web view fills it, and tab web views sit in a layer above
// the chrome that lets clicks through wherever no tab is.
class WindowHost {
public:
    WindowHost(GtkShell& shell, const WindowSpec& spec);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    const std::string& label() const { return m_label; }
    GtkWindow* window() const { return m_window; }
    GtkFixed* tab_layer() const { return m_tab_layer; }
    ChromeView& chrome() { return *m_chrome; }
    const std::optional<std::string>& attached_to() const { return m_attached_to; }
    bool is_minimized() const { return m_minimized; }
    bool is_managed() const { return m_managed; }

    void show();
    // Moves this window by the distance its owner moved.
    void follow_owner(int dx, int dy);
    // Sets the size of the content area, in logical pixels.
    void set_inner_size(int width, int height);
    // Puts the window above its siblings.
    void raise();
    // Closes the window. A browser window's chrome page is first asked through the engine's
    // close request, which runs its unload handlers (the engine runs none when a web view is
    // simply destroyed); the window goes when the page agrees, or after a second at most.
    // Other windows go at once.
    void request_close();

private:
    void set_fixed_size(int width, int height);
    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_active_changed(GObject*, GParamSpec*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);

    GtkShell& m_shell;
    std::string m_label;
    std::optional<std::string> m_attached_to;
    GtkWindow* m_window = nullptr;  // Owned by GTK's list of top-level windows.
    GtkFixed* m_tab_layer = nullptr;
    std::unique_ptr<ChromeView> m_chrome;
    bool m_visible_at_start = true;
    bool m_resizable = true;
    bool m_managed = true;
    bool m_minimized = false;
    bool m_destroyed = false;
    bool m_closing = false;
    std::optional<std::pair<int, int>> m_last_position;
};

}  // namespace vessaro::shell
