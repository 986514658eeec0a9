#include "shell/chrome_view.h"

#include <memory>
#include <optional>

#include "base/config.h"
#include "base/labels.h"
#include "shell/asset_policy.h"
#include "shell/asset_scheme.h"
#include "shell/gobject_ptr.h"
#include "shell/gtk_shell.h"
#include "shell/main_thread.h"
#include "shell/web_contexts.h"
#include "shell/web_view_settings.h"

namespace vessaro::shell {

namespace {

constexpr const char* kBridgeHandler = "vessaro";

// Holds what is needed to answer one bridge message. It is answered (and released) on the
// main thread; if it is dropped unanswered, the release still happens there.
class PendingReply {
public:
    PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
        : m_reply(webkit_script_message_reply_ref(reply)),
          m_context(JSC_CONTEXT(g_object_ref(context))) {}
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;
    ~PendingReply() {
        if (m_reply) {
            MainThread::post([reply = m_reply, context = m_context] {
                webkit_script_message_reply_return_error_message(reply, "no answer");
                webkit_script_message_reply_unref(reply);
                g_object_unref(context);
            });
        }
    }

    void send(const std::string& text) {
        if (!m_reply) {
            return;
        }
        JSCValue* value = jsc_value_new_string(m_context, text.c_str());
        webkit_script_message_reply_return_value(m_reply, value);
        g_object_unref(value);
        webkit_script_message_reply_unref(m_reply);
        g_object_unref(m_context);
        m_reply = nullptr;
        m_context = nullptr;
    }

private:
    WebKitScriptMessageReply* m_reply;
    JSCContext* m_context;
};

// The web view's own configuration line: its label, and the service it works with as the
// configuration in force states it. Panels also learn whether the screen composites windows:
// without a compositing manager their transparent pixels show black, so they draw opaque.
std::string bridge_config_line(const std::string& label) {
    std::optional<bool> composited;
    if (labels::is_chrome_label(label) && !labels::is_browser_window_label(label)) {
        GdkScreen* screen = gdk_screen_get_default();
        composited = screen != nullptr && gdk_screen_is_composited(screen) == TRUE;
    }
    return shell_config_line(label, config(), composited);
}

}  // namespace

ChromeView::ChromeView(GtkShell& shell, std::string label, const std::string& page,
                       const std::string& init_script, bool transparent)
    : m_shell(shell), m_label(std::move(label)) {
    m_has_bridge = shell.setup().bridge_access && shell.setup().bridge_access(m_label);

    auto content = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
    std::string script;
    if (m_has_bridge) {
        script =
            bridge_config_line(m_label) + std::string(shell.page_script("chrome-bridge.js")) + "\n";
    }
    script += init_script;
    if (!script.empty()) {
        WebKitUserScript* user_script =
            webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content.get(), user_script);
        webkit_user_script_unref(user_script);
    }
    if (m_has_bridge) {
        webkit_user_content_manager_register_script_message_handler_with_reply(
            content.get(), kBridgeHandler, nullptr);
        g_signal_connect(content.get(), "script-message-with-reply-received::vessaro",
                         G_CALLBACK(on_bridge_message), this);
    }

    auto settings = make_web_view_settings(WebViewRole::Chrome);
    m_web_view = WEBKIT_WEB_VIEW(g_object_ref_sink(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.contexts().chrome(),
                     "user-content-manager", content.get(), "settings", settings.get(), nullptr)));
    if (transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(m_web_view, &clear);
    }

    g_signal_connect(m_web_view, "decide-policy", G_CALLBACK(on_decide_policy), this);
    g_signal_connect(m_web_view, "load-changed", G_CALLBACK(on_load_changed), this);
    g_signal_connect(m_web_view, "load-failed", G_CALLBACK(on_load_failed), this);
    g_signal_connect(m_web_view, "create", G_CALLBACK(on_create), this);
    g_signal_connect(
        m_web_view, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
            report_web_process_end(static_cast<ChromeView*>(self)->m_label, reason);
        }),
        this);
    // The chrome draws its own menus; the engine's page menu would offer reload and inspect.
    g_signal_connect(m_web_view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                    WebKitHitTestResult*, gpointer) { return TRUE; }),
                     nullptr);

    const std::string url = chrome_page_url(page);
    webkit_web_view_load_uri(m_web_view, url.c_str());
}

ChromeView::~ChromeView() {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(m_web_view);
    g_signal_handlers_disconnect_by_data(content, this);
    g_signal_handlers_disconnect_by_data(m_web_view, this);
    if (m_has_bridge) {
        webkit_user_content_manager_unregister_script_message_handler(content, kBridgeHandler);
    }
    g_object_unref(m_web_view);
}

void ChromeView::emit(const std::string& event, Json payload) {
    if (!m_has_bridge) {
        return;
    }
    m_outbox.emplace_back(event, std::move(payload));
    if (m_ready && !m_flush_scheduled) {
        m_flush_scheduled = true;
        // Events emitted in the same turn of the main loop go out in one evaluation.
        MainThread::post([this, alive = std::weak_ptr<bool>(m_alive)] {
            if (alive.lock()) {
                flush();
            }
        });
    }
}

void ChromeView::page_ready() {
    m_ready = true;
    flush();
}

void ChromeView::flush() {
    m_flush_scheduled = false;
    if (!m_ready || m_outbox.empty()) {
        return;
    }
    Json batch = Json::array();
    for (auto& [event, payload] : m_outbox) {
        batch.push_back(Json::array({event, std::move(payload)}));
    }
    m_outbox.clear();
    const std::string script =
        "window.__VESSARO_BRIDGE_DISPATCH__ && window.__VESSARO_BRIDGE_DISPATCH__(" +
        to_json_text(batch) + ");";
    webkit_web_view_evaluate_javascript(m_web_view, script.c_str(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

gboolean ChromeView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            // Chrome web views show built-in content only, in every frame: a foreign page
            // loaded here would inherit the bridge.
            auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
            WebKitNavigationAction* action =
                webkit_navigation_policy_decision_get_navigation_action(navigation);
            const char* uri =
                webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
            if (!uri || !is_chrome_content_url(uri)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        }
    }
    return FALSE;
}

void ChromeView::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* view = static_cast<ChromeView*>(self);
    if (event == WEBKIT_LOAD_STARTED) {
        // Scripts evaluated from here on would run in the outgoing document; hold events until
        // the incoming one reports that its bridge is installed.
        view->m_ready = false;
    }
}

gboolean ChromeView::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*,
                                    gpointer self) {
    // The previous document stays; it can take events again.
    auto* view = static_cast<ChromeView*>(self);
    view->m_ready = true;
    view->flush();
    return FALSE;
}

GtkWidget* ChromeView::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
    return nullptr;
}

gboolean ChromeView::on_bridge_message(WebKitUserContentManager*, JSCValue* value,
                                       WebKitScriptMessageReply* reply, gpointer self) {
    auto* view = static_cast<ChromeView*>(self);
    const char* uri = webkit_web_view_get_uri(view->m_web_view);
    // The engine does not say which frame sent a message. Chrome web views refuse foreign
    // navigation in every frame and their content policy forbids frames, so the page is the
    // sender; check that it is still built-in content anyway.
    if (!view->m_has_bridge || !uri || !is_chrome_content_url(uri) || !jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(reply, "not allowed");
        return TRUE;
    }
    GCharPtr text(jsc_value_to_string(value));
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    view->m_shell.bridge_message(*view, text.get() ? text.get() : "",
                                 [pending](std::string answer) { pending->send(answer); });
    return TRUE;
}

}  // namespace vessaro::shell
