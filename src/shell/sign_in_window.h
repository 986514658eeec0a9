#pragma once

// The sign-in window over GTK and WebKitGTK (see sign_in.h). Main thread only.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

#include "shell/gobject_ptr.h"
#include "shell/sign_in.h"

namespace vessaro::shell {

class WebContexts;

class SignInWindows {
public:
    explicit SignInWindows(WebContexts& contexts);
    SignInWindows(const SignInWindows&) = delete;
    SignInWindows& operator=(const SignInWindows&) = delete;
    // Closes the open window; its requester hears nothing.
    ~SignInWindows();

    // Shows the window transient for `owner` (its requester hears nothing at once when there
    // is no owner), closing an open one first.
    void present(GtkWindow* owner, SignInRequest request, SignInDone done);
    void close();
    // The window labelled `label` is going away: a sign-in it owns ends with nothing.
    void owner_gone(const std::string& label);

private:
    struct Open;
    // Ends the open sign-in with `result` once: the window goes, the requester hears.
    void finish(std::optional<std::string> result);

    static gboolean on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer self);
    static gboolean on_delete(GtkWidget* window, GdkEvent* event, gpointer self);
    static void on_uri_changed(WebKitWebView* view, GParamSpec* spec, gpointer self);
    static gboolean on_time_limit(gpointer self);

    WebContexts& m_contexts;
    std::unique_ptr<Open> m_open;
};

}  // namespace vessaro::shell
