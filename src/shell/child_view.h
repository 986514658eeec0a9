#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "shell/shell.h"

namespace vessaro::shell {

class GtkShell;

// The name of the isolated script world the shell's own scripts run in (ScriptWorld::Shell).
inline constexpr const char* kShellWorldName = "vessaro-shell";

// A web view for web content inside a window's tab layer. It is owned by its widget: closing
// the web view (or its window) destroys the widget, which deletes this object.
class ChildView {
public:
    static ChildView* create(GtkShell& shell, GtkFixed* layer, ChildWebViewSpec spec);

    const std::string& label() const { return m_spec.label; }
    // The label of the child view whose engine web view this is ("" for any other web view).
    static std::string label_of(WebKitWebView* web_view);
    WebKitWebView* web_view() const { return m_web_view; }
    bool is_private() const { return m_spec.is_private; }
    const ChildWebViewSpec& spec() const { return m_spec; }
    // Where the web view sits in its window; while a page is full screen the request is kept
    // and applied when it leaves. Bounds show a parked view again.
    void set_bounds(Rect bounds);
    // Takes the view off the screen, keeping its size and page; the engine counts an unmapped
    // view hidden.
    void park();
    // Loads `url` as the user asked; what the web view shows meanwhile is no page address to
    // report until the load commits.
    void load(const std::string& url);
    void close();
    // Starts a find; `on_done` hears how this one, and any later one started without a
    // callback of its own, ended. An empty query ends the find and removes its highlights
    // (nothing is reported); the query of the last find, with the same case rule, steps to the
    // next or previous match instead of starting over.
    void find(const FindRequest& request, std::function<void(bool found)> on_done);

private:
    ChildView(GtkShell& shell, ChildWebViewSpec spec);
    ~ChildView() = default;

    static void on_destroy(GtkWidget*, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                   gpointer self);
    static gboolean on_enter_fullscreen(WebKitWebView*, gpointer self);
    static gboolean on_leave_fullscreen(WebKitWebView*, gpointer self);
    static void on_layer_allocated(GtkWidget*, GdkRectangle*, gpointer self);
    static void on_favicon_changed(WebKitWebView*, GParamSpec*, gpointer self);
    static void on_address_changed(gpointer self);
    static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
    static gboolean on_scroll(GtkWidget*, GdkEventScroll* event, gpointer self);
    // A page asks for the camera or microphone; every other permission is the engine's.
    static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                          gpointer self);
    static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult* hit, gpointer self);
    // A link the user opens elsewhere: a middle or Control click, when the web view has a handler
    // for them.
    bool open_link_elsewhere(WebKitNavigationAction* action);
    static void on_found_text(WebKitFindController*, guint, gpointer self);
    static void on_failed_to_find_text(WebKitFindController*, gpointer self);
    void place(Rect bounds);
    void fill_layer();
    // Hands the page's address and history to the web view's handler, provided the current document
    // has committed: at every commit, and otherwise when they changed since the last report.
    void report_address(bool commit);

    GtkShell& m_shell;
    ChildWebViewSpec m_spec;
    WebKitWebView* m_web_view = nullptr;  // Owned by the tab layer.
    GtkWidget* m_layer = nullptr;         // The window's tab layer; it outlives this view.
    // The bounds last asked for; while a page is full screen the view fills the layer instead.
    Rect m_bounds;
    bool m_fullscreen = false;
    // The idle source that makes the view fill the layer after the layer was resized.
    guint m_fill_source = 0;
    std::function<void(bool)> m_find_done;
    // The query and case rule of the find in progress; empty when none is.
    std::optional<std::pair<std::string, bool>> m_find_last;
    // The address the current load started for.
    std::string m_requested_uri;
    // Whether the web view's address is that of a committed document: false from the start of
    // a load (or a load the user asked for) until it commits, and after a failed load.
    bool m_address_live = false;
    std::optional<PageAddress> m_reported_address;
    // The idle source that reports an address or history change once the engine's signals of
    // the same step have all arrived (so a load's start is known before its address is read).
    guint m_address_source = 0;
    // The user's recent middle and Control presses on the page, each until a link it landed on
    // opens (or it is too old).
    struct LinkPress {
        guint button;
        gint64 time_us;
    };
    static constexpr size_t kMaxLinkPresses = 8;
    std::deque<LinkPress> m_link_presses;
    // The part of a smooth Control+wheel scroll not yet turned into a zoom step.
    double m_zoom_scroll = 0;
};

}  // namespace vessaro::shell
