/*
 * Runs one sign-in at a time in a dialog-like window with its own ephemeral web context, and
 * reports the callback address it ends on. Presenting closes any earlier sign-in, builds the
 * context, view and window, stores them as the open state and only then starts the load. Signal
 * handlers watch navigations, keys, closing and the time limit. Each ending goes through finish,
 * which takes the open state away, disconnects the handlers, calls the requester and posts the
 * destruction of the window to the main thread.
 */
#include "shell/sign_in_window.h"

#include <gdk/gdkkeysyms.h>

#include <cstdio>
#include <utility>
#include <vector>

#include "shell/main_thread.h"
#include "shell/web_contexts.h"
#include "shell/web_view_settings.h"

namespace vessaro::shell {

// The state of the sign-in in progress; a null m_open means there is none. The view is a child of
// the window, which holds the reference to it, so neither pointer may be used once the window is
// destroyed.
struct SignInWindows::Open {
    std::string owner;
    std::string scheme;
    SignInDone done;
    std::function<std::string(const std::string&)> user_agent;
    GtkWidget* window = nullptr;  // Owned by GTK's list of top-level windows until destroyed.
    GtkWidget* header = nullptr;
    WebKitWebView* view = nullptr;
    GObjectPtr<WebKitWebContext> context;
    // The timer's source id; zero means there is no timer for finish to remove.
    guint time_limit = 0;
};

namespace {

// The scheme of `uri` in lower case, or nothing when it has none.
std::string scheme_of(const char* uri) {
    // Collects characters up to the first colon: "MyApp:done" gives "myapp", and text without a
    // colon gives an empty string however long it is.
    std::string scheme;
    for (const char* at = uri; at && *at; ++at) {
        if (*at == ':') {
            return scheme;
        }
        scheme += static_cast<char>(g_ascii_tolower(*at));
    }
    return {};
}

// What the window shows under its title: the host of the page it is on.
std::string host_of(const char* uri) {
    if (!uri) {
        return {};
    }
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    // Text that does not parse and addresses without a host, such as "about:blank", both give an
    // empty subtitle. The host belongs to the parsed object and is copied before the unref.
    if (!parsed) {
        return {};
    }
    const char* host = g_uri_get_host(parsed);
    std::string text = host ? host : "";
    g_uri_unref(parsed);
    return text;
}

void set_user_agent(WebKitWebView* view, const std::string& user_agent) {
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    const char* current = webkit_settings_get_user_agent(settings);
    // Called at each address change, so the setting is written just when the value differs. An
    // empty user agent leaves the current one in place.
    if (!user_agent.empty() && (!current || user_agent != current)) {
        webkit_settings_set_user_agent(settings, user_agent.c_str());
    }
}

}  // namespace

SignInWindows::SignInWindows(WebContexts& contexts) : m_contexts(contexts) {}

SignInWindows::~SignInWindows() {
    if (m_open) {
        // At shutdown no requester is left to hear.
        m_open->done = {};
        finish(std::nullopt);
    }
}

void SignInWindows::present(GtkWindow* owner, SignInRequest request, SignInDone done) {
    // The earlier requester's callback runs here with no result, before anything of the new window
    // exists. This comes ahead of the owner check, so a request without an owner also closes the
    // open window.
    finish(std::nullopt);
    if (!owner) {
        // There is no open state yet for finish to work on, so its log line and its call to the
        // requester are repeated here.
        std::fprintf(stderr, "vessaro: sign-in finished: none\n");
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    auto open = std::make_unique<Open>();
    open->owner = request.owner;
    open->scheme = request.scheme;
    open->done = std::move(done);
    open->user_agent = std::move(request.user_agent);

    // A fresh ephemeral context for each sign-in: nothing of an earlier one is left, and the
    // callback scheme is this context's alone. Requests that reach the scheme (should one get
    // past the policy decision) answer nothing.
    open->context = m_contexts.make_sign_in();
    // Registered before the view exists, so the scheme already has its handler when the first page
    // loads.
    webkit_web_context_register_uri_scheme(open->context.get(), request.scheme.c_str(),
                                           on_scheme_request, this, nullptr);

    // A tab's settings, less what a sign-in page has no use for: developer tools and windows
    // of its own.
    auto settings = make_web_view_settings(WebViewRole::Tab);
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    // The web context can be given only at construction, hence g_object_new with properties.
    open->view =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", open->context.get(),
                                     "settings", settings.get(), nullptr));
    // Handlers that get this object as data are the ones finish disconnects. Those below with null
    // data use no state and stay connected until the view is destroyed, so a permission asked for
    // in between is still denied.
    g_signal_connect(open->view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(open->view, "notify::uri", G_CALLBACK(on_uri_changed), this);
    // No permission is given and no new window opened from the sign-in page.
    g_signal_connect(
        open->view, "permission-request",
        G_CALLBACK(+[](WebKitWebView*, WebKitPermissionRequest* permission, gpointer) -> gboolean {
            webkit_permission_request_deny(permission);
            return TRUE;
        }),
        nullptr);
    g_signal_connect(open->view, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*,
                                    gpointer) -> GtkWidget* { return nullptr; }),
                     nullptr);
    g_signal_connect(open->view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) -> gboolean {
                         // Only the editing entries (copy, paste) are kept.
                         GList* items = webkit_context_menu_get_items(menu);
                         // Gathered first and removed afterwards, because removing an item changes
                         // the list being walked.
                         std::vector<WebKitContextMenuItem*> unwanted;
                         for (GList* at = items; at; at = at->next) {
                             auto* item = static_cast<WebKitContextMenuItem*>(at->data);
                             const auto action = webkit_context_menu_item_get_stock_action(item);
                             if (action != WEBKIT_CONTEXT_MENU_ACTION_COPY &&
                                 action != WEBKIT_CONTEXT_MENU_ACTION_CUT &&
                                 action != WEBKIT_CONTEXT_MENU_ACTION_PASTE &&
                                 action != WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL) {
                                 unwanted.push_back(item);
                             }
                         }
                         for (auto* item : unwanted) {
                             webkit_context_menu_remove(menu, item);
                         }
                         // FALSE lets the engine show the menu with what is left in it.
                         return FALSE;
                     }),
                     nullptr);

    open->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    open->header = gtk_header_bar_new();
    gtk_window_set_title(GTK_WINDOW(open->window), "Sign in");
    gtk_header_bar_set_title(GTK_HEADER_BAR(open->header), "Sign in");
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(open->header), TRUE);
    // The header bar has to be set before the window is realised, which showing it does.
    gtk_window_set_titlebar(GTK_WINDOW(open->window), open->header);
    gtk_window_set_transient_for(GTK_WINDOW(open->window), owner);
    gtk_window_set_position(GTK_WINDOW(open->window), GTK_WIN_POS_CENTER_ON_PARENT);
    gtk_window_set_default_size(GTK_WINDOW(open->window), 480, 640);
    gtk_window_set_type_hint(GTK_WINDOW(open->window), GDK_WINDOW_TYPE_HINT_DIALOG);
    gtk_container_add(GTK_CONTAINER(open->window), GTK_WIDGET(open->view));
    g_signal_connect(open->window, "key-press-event", G_CALLBACK(on_key_press), this);
    g_signal_connect(open->window, "delete-event", G_CALLBACK(on_delete), this);

    open->time_limit = g_timeout_add_seconds(
        static_cast<guint>(request.time_limit.count() > 0 ? request.time_limit.count() : 1),
        on_time_limit, this);

    // Stored before the load starts, because the handlers look at m_open: loading changes the
    // address, and on_uri_changed returns early without it.
    m_open = std::move(open);
    // Set before the load, so that the first request already carries the right user agent.
    if (m_open->user_agent) {
        set_user_agent(m_open->view, m_open->user_agent(request.auth_url));
    }
    gtk_header_bar_set_subtitle(GTK_HEADER_BAR(m_open->header),
                                host_of(request.auth_url.c_str()).c_str());
    gtk_widget_show_all(m_open->window);
    webkit_web_view_load_uri(m_open->view, request.auth_url.c_str());
}

void SignInWindows::close() {
    finish(std::nullopt);
}

void SignInWindows::owner_gone(const std::string& label) {
    // The label is compared because the sign-in belongs to one window; others may close without
    // ending it.
    if (m_open && m_open->owner == label) {
        finish(std::nullopt);
    }
}

void SignInWindows::finish(std::optional<std::string> result) {
    if (!m_open) {
        return;
    }
    // Taken out of m_open before anything else, so a nested call returns at once. The requester's
    // callback finds no sign-in open and may present a new one, which the rest of this function
    // does not touch.
    std::unique_ptr<Open> open = std::move(m_open);
    if (open->time_limit) {
        g_source_remove(open->time_limit);
    }
    // Disconnected before the load is stopped and the window hidden, so nothing those steps emit
    // comes back to this object.
    g_signal_handlers_disconnect_by_data(open->view, this);
    g_signal_handlers_disconnect_by_data(open->window, this);
    webkit_web_view_stop_loading(open->view);
    gtk_widget_hide(open->window);
    // Only the result's presence goes to the log: callback URLs carry codes.
    std::fprintf(stderr, "vessaro: sign-in finished: %s\n", result ? "result" : "none");
    if (open->done) {
        open->done(std::move(result));
    }
    // The window and its engine context go once the engine has left the handler that may
    // have ended the sign-in.
    MainThread::post([window = open->window, context = std::move(open->context)] {
        gtk_widget_destroy(window);
        (void)context;
    });
}

gboolean SignInWindows::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self) {
    auto* windows = static_cast<SignInWindows*>(self);
    if (!windows->m_open) {
        return FALSE;
    }
    // Handled first, because the cast to a navigation decision below is valid only for the two
    // other decision types.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        // What the engine cannot show would become a download: nothing is downloaded here.
        if (!webkit_response_policy_decision_is_mime_type_supported(
                WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (!uri) {
        return FALSE;
    }
    // Compared before the new-window case, so a callback address opened in a new window ends the
    // sign-in too. The stored scheme must be lower case, as scheme_of returns lower case:
    // "MyApp:done" matches "myapp".
    if (scheme_of(uri) == windows->m_open->scheme) {
        // Ignored before finishing, so the engine does not load the callback address. The address
        // belongs to the request and is copied for the result.
        webkit_policy_decision_ignore(decision);
        windows->finish(std::string(uri));
        return TRUE;
    }
    // Links that ask for a new window do nothing; they are not opened in this one instead.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

void SignInWindows::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
    auto* windows = static_cast<SignInWindows*>(self);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_CANCELLED, "sign-in finished");
    // The request is completed with an error first, whatever the state, so that it is not left
    // waiting when no sign-in matches it.
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    // An earlier sign-in's context lives on until its posted destruction and calls this same
    // object. Comparing the view keeps its late request from ending the current sign-in.
    if (windows->m_open && uri && scheme_of(uri) == windows->m_open->scheme &&
        webkit_uri_scheme_request_get_web_view(request) == windows->m_open->view) {
        windows->finish(std::string(uri));
    }
}

gboolean SignInWindows::on_key_press(GtkWidget*, GdkEventKey* event, gpointer self) {
    if (event->keyval != GDK_KEY_Escape) {
        return FALSE;
    }
    static_cast<SignInWindows*>(self)->finish(std::nullopt);
    // This handler runs before the window passes the key to its focused child, so TRUE keeps
    // Escape from the page.
    return TRUE;
}

gboolean SignInWindows::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    static_cast<SignInWindows*>(self)->finish(std::nullopt);
    // TRUE stops GTK from destroying the window itself, which is left to the task that finish
    // posts.
    return TRUE;
}

void SignInWindows::on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer self) {
    auto* windows = static_cast<SignInWindows*>(self);
    if (!windows->m_open || windows->m_open->view != view) {
        return;
    }
    // The address changes as a load starts and at each redirect: the header follows it, and
    // the user agent follows the tabs' rule for it.
    const char* uri = webkit_web_view_get_uri(view);
    // The view may have no address yet; host_of turns null into an empty subtitle.
    gtk_header_bar_set_subtitle(GTK_HEADER_BAR(windows->m_open->header), host_of(uri).c_str());
    if (windows->m_open->user_agent && uri) {
        set_user_agent(view, windows->m_open->user_agent(uri));
    }
}

gboolean SignInWindows::on_time_limit(gpointer self) {
    auto* windows = static_cast<SignInWindows*>(self);
    if (windows->m_open) {
        // Cleared because the source is running now and ends through the return value below;
        // otherwise finish would remove it as well.
        windows->m_open->time_limit = 0;
        windows->finish(std::nullopt);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace vessaro::shell
