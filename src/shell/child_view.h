#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "shell/shell.h"

namespace vessaro::shell {

class GtkShell;

// A web view for web content inside a window's tab layer. It is owned by its widget: closing
// the web view (or its window) destroys the widget, which deletes this object.
class ChildView {
public:
    static ChildView* create(GtkShell& shell, GtkFixed* layer, ChildWebViewSpec spec);

    const std::string& label() const { return m_spec.label; }
    WebKitWebView* web_view() const { return m_web_view; }
    bool is_private() const { return m_spec.is_private; }
    const ChildWebViewSpec& spec() const { return m_spec; }
    void set_bounds(Rect bounds);
    void close();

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

    GtkShell& m_shell;
    ChildWebViewSpec m_spec;
    WebKitWebView* m_web_view = nullptr;  // Owned by the tab layer.
};

}  // namespace vessaro::shell
