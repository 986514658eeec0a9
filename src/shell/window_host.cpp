/*
 * Builds a GTK window with a chrome web view and a tab layer stacked over it, and ties the life of
 * its host object to that window. GTK's signals arrive in static handlers that get the host as
 * their data and pass focus, movement and destruction on to the shell by label. Destruction can
 * start on either side: a dying window makes the shell erase the host, while a host deleted first
 * cuts its handlers and then destroys the window. A close request may wait for the page, so what
 * it leaves pending refers to the window weakly and never to the host.
 */
#include "shell/window_host.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "shell/gtk_shell.h"

namespace vessaro::shell {

// For example 0.4 gives 1, 800.5 gives 801 and 100000 gives 32767.
int window_extent(double pixels) {
    constexpr double kLargest = 32767;
    // Written as a negated comparison because every comparison with NaN is false; `pixels < 1`
    // would let NaN through to the rounding.
    if (!(pixels >= 1)) {
        return 1;  // Also NaN.
    }
    return static_cast<int>(std::lround(std::min(pixels, kLargest)));
}

// Both limits of int are exact as doubles, so the cast after the clamp cannot overflow: 3e9 gives
// 2147483647, and -1919.5 rounds away from zero to -1920.
int screen_coordinate(double pixels) {
    constexpr double kLow = std::numeric_limits<int>::min();
    constexpr double kHigh = std::numeric_limits<int>::max();
    // Clamping leaves NaN as it is, and casting that to int would be undefined.
    if (std::isnan(pixels)) {
        return 0;
    }
    return static_cast<int>(std::clamp(std::round(pixels), kLow, kHigh));
}

namespace {

// How long a browser window's page may take to agree to close.
constexpr guint kCloseRequestLimitMs = 1000;

// On the heap because GLib records the address of a weak reference, which therefore must not move.
// The caller hands the result to release_window_ref exactly once.
gpointer weak_window_ref(GtkWindow* window) {
    auto* ref = g_new0(GWeakRef, 1);
    g_weak_ref_init(ref, window);
    return ref;
}

void release_window_ref(gpointer data) {
    auto* ref = static_cast<GWeakRef*>(data);
    // Must come before the free: it unregisters the address from the window, which would otherwise
    // write to freed memory when it dies.
    g_weak_ref_clear(ref);
    g_free(ref);
}

// Adapts the release to the two-parameter notification that signal closures use; timeouts take the
// one-parameter form directly.
void release_window_ref_of_closure(gpointer data, GClosure*) {
    release_window_ref(data);
}

void destroy_referenced_window(gpointer data) {
    // Yields a strong reference, or null once the window is gone, which makes a late call do
    // nothing. The reference keeps the window valid throughout its own destruction and is dropped
    // afterwards.
    if (gpointer window = g_weak_ref_get(static_cast<GWeakRef*>(data))) {
        gtk_widget_destroy(GTK_WIDGET(window));
        g_object_unref(window);
    }
}

}  // namespace

WindowHost::WindowHost(GtkShell& shell, const WindowSpec& spec)
    : m_shell(shell), m_label(spec.label), m_attached_to(spec.attach_to) {
    m_managed = spec.managed;
    m_resizable = spec.resizable;
    // A window the window manager does not manage is an override-redirect ("popup") window.
    const GtkWindowType type = m_managed ? GTK_WINDOW_TOPLEVEL : GTK_WINDOW_POPUP;
    // The window type can only be set during construction, hence the generic constructor with
    // properties.
    m_window = GTK_WINDOW(g_object_new(GTK_TYPE_APPLICATION_WINDOW, "application", shell.gtk_app(),
                                       "type", type, nullptr));
    gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(m_window), FALSE);
    gtk_window_set_title(m_window, spec.title.c_str());
    gtk_window_set_default_size(m_window, window_extent(spec.inner_size.width),
                                window_extent(spec.inner_size.height));
    if (!m_resizable) {
        // Fixed by its size hints, which set_inner_size moves along; the window itself stays
        // resizable for GTK, which would otherwise size it to its content's natural size.
        set_fixed_size(window_extent(spec.inner_size.width), window_extent(spec.inner_size.height));
    } else if (spec.min_inner_size.width > 0 || spec.min_inner_size.height > 0) {
        // One positive dimension is enough to get here; the other becomes 1, so a minimum of 400
        // by 0 is set as 400 by 1.
        GdkGeometry hints{};
        hints.min_width = window_extent(spec.min_inner_size.width);
        hints.min_height = window_extent(spec.min_inner_size.height);
        gtk_window_set_geometry_hints(m_window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    }
    gtk_window_set_decorated(m_window, spec.decorated);
    gtk_window_set_focus_on_map(m_window, spec.focus_on_create);
    if (spec.skip_taskbar) {
        gtk_window_set_skip_taskbar_hint(m_window, TRUE);
        gtk_window_set_skip_pager_hint(m_window, TRUE);
    }
    if (spec.transparent) {
        GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(m_window));
        // The visual has to be chosen before the window is realized, which happens no earlier than
        // show().
        if (GdkVisual* visual = gdk_screen_get_rgba_visual(screen)) {
            gtk_widget_set_visual(GTK_WIDGET(m_window), visual);
        }
        gtk_widget_set_app_paintable(GTK_WIDGET(m_window), TRUE);
    }
    if (spec.position) {
        // The position comes in physical pixels while GTK moves windows in logical ones: at scale
        // 2, x = 3000 becomes 1500.
        const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(m_window));
        gtk_window_move(m_window, screen_coordinate(spec.position->x / scale),
                        screen_coordinate(spec.position->y / scale));
    }

    m_chrome =
        std::make_unique<ChromeView>(shell, m_label, spec.page, spec.init_script, spec.transparent);
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), GTK_WIDGET(m_chrome->web_view()));
    m_tab_layer = GTK_FIXED(gtk_fixed_new());
    gtk_overlay_add_overlay(GTK_OVERLAY(overlay), GTK_WIDGET(m_tab_layer));
    // Without pass-through the tab layer would swallow every click meant for the chrome.
    gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), GTK_WIDGET(m_tab_layer), TRUE);
    gtk_container_add(GTK_CONTAINER(m_window), overlay);

    g_signal_connect(m_window, "destroy", G_CALLBACK(on_destroy), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(on_delete), this);
    g_signal_connect(m_window, "notify::is-active", G_CALLBACK(on_active_changed), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(m_window, "window-state-event", G_CALLBACK(on_window_state), this);
    m_visible_at_start = spec.visible;
}

WindowHost::~WindowHost() {
    // When GTK destroyed the window first, on_destroy has set the flag and the pointer must not be
    // used. Otherwise the handlers go before the window does, or on_destroy would ask the shell to
    // erase a host already being destroyed.
    if (!m_destroyed) {
        g_signal_handlers_disconnect_by_data(m_window, this);
        m_destroyed = true;
        gtk_widget_destroy(GTK_WIDGET(m_window));
    }
}

void WindowHost::show() {
    // Shows the content but not the window itself, so a window that starts hidden has its content
    // ready when it is shown later.
    gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(m_window)));
    if (m_visible_at_start) {
        gtk_widget_show(GTK_WIDGET(m_window));
    } else {
        // Creates the native window without putting it on screen.
        gtk_widget_realize(GTK_WIDGET(m_window));
    }
}

void WindowHost::follow_owner(int dx, int dy) {
    int x = 0;
    int y = 0;
    gtk_window_get_position(m_window, &x, &y);
    gtk_window_move(m_window, x + dx, y + dy);
}

void WindowHost::set_inner_size(int width, int height) {
    // The limits move first because a resize is held within them: a window fixed at 300 by 200
    // would otherwise stay so when asked for 400 by 250.
    if (!m_resizable) {
        set_fixed_size(width, height);
    }
    gtk_window_resize(m_window, width, height);
}

void WindowHost::set_fixed_size(int width, int height) {
    GdkGeometry hints{};
    // Equal minimum and maximum leave the window manager a single permitted size.
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    const auto limits = static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE);
    gtk_window_set_geometry_hints(m_window, nullptr, &hints, limits);
}

void WindowHost::raise() {
    // Null until the window is realized; there is nothing to raise before that.
    if (GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(m_window))) {
        gdk_window_raise(window);
    }
}

void WindowHost::request_close() {
    if (!m_chrome->has_bridge() || m_attached_to) {
        // Runs on_destroy, which has the shell erase this host, so no member may be touched after
        // it.
        gtk_widget_destroy(GTK_WIDGET(m_window));
        return;
    }
    // A repeated request while the page is deciding must not add another handler and timer, nor
    // extend the limit.
    if (m_closing) {
        return;
    }
    m_closing = true;
    // Both paths hold only a weak reference: whichever comes first destroys the window.
    g_signal_connect_data(m_chrome->web_view(), "close", G_CALLBACK(destroy_referenced_window),
                          weak_window_ref(m_window), release_window_ref_of_closure,
                          G_CONNECT_SWAPPED);
    // The timer is not cancelled when the page agrees first; it then finds its weak reference
    // empty. Each path has a reference of its own because each frees the one it was given.
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, kCloseRequestLimitMs,
        +[](gpointer data) -> gboolean {
            destroy_referenced_window(data);
            return G_SOURCE_REMOVE;
        },
        weak_window_ref(m_window), release_window_ref);
    webkit_web_view_try_close(m_chrome->web_view());
}

gboolean WindowHost::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<WindowHost*>(self)->request_close();
    // Stops GTK's default handling, which would destroy the window before the page is asked.
    return TRUE;
}

void WindowHost::on_destroy(GtkWidget*, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    // Set before the shell erases this host, so that the destructor leaves the dying window alone.
    host->m_destroyed = true;
    // The dying window may still notify focus or configure changes; none may reach this host.
    g_signal_handlers_disconnect_by_data(host->m_window, host);
    // Erases this host; nothing of it may be used after this call.
    host->m_shell.window_destroyed(host->m_label);
}

void WindowHost::on_active_changed(GObject*, GParamSpec*, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    host->m_shell.window_focus_changed(host->m_label, gtk_window_is_active(host->m_window));
}

gboolean WindowHost::on_configure(GtkWidget*, GdkEventConfigure* event, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    // The first event only records a position, as there is no distance yet. Later, a move from
    // (100, 50) to (130, 40) reports 30 and -10, and a mere resize, with both differences 0,
    // reports nothing.
    if (host->m_last_position) {
        const int dx = event->x - host->m_last_position->first;
        const int dy = event->y - host->m_last_position->second;
        if (dx != 0 || dy != 0) {
            host->m_shell.owner_moved(host->m_label, dx, dy);
        }
    }
    host->m_last_position = std::make_pair(event->x, event->y);
    // Lets GTK go on handling the event, which it needs to track the window's size.
    return FALSE;
}

gboolean WindowHost::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* host = static_cast<WindowHost*>(self);
    host->m_minimized = (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
    return FALSE;
}

}  // namespace vessaro::shell
