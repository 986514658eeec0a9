#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

#include "base/json.h"

namespace vessaro::shell {

class GtkShell;

// The web view of a window that shows the chrome: it loads only built-in pages, carries the
// bridge to the native side when the access rule admits its label, and receives events.
class ChromeView {
public:
    ChromeView(GtkShell& shell, std::string label, const std::string& page,
               const std::string& init_script, bool transparent);
    ~ChromeView();
    ChromeView(const ChromeView&) = delete;
    ChromeView& operator=(const ChromeView&) = delete;

    const std::string& label() const { return m_label; }
    WebKitWebView* web_view() const { return m_web_view; }
    bool has_bridge() const { return m_has_bridge; }

    // Queues an event; queued events go out together, in order, once the page is ready.
    void emit(const std::string& event, Json payload);
    void page_ready();

private:
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*,
                                     WebKitPolicyDecisionType, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
    static gboolean on_bridge_message(WebKitUserContentManager*, JSCValue*,
                                      WebKitScriptMessageReply*, gpointer self);
    static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer);
    void flush();

    GtkShell& m_shell;
    std::string m_label;
    WebKitWebView* m_web_view = nullptr;  // Owned by the window's widget tree.
    bool m_has_bridge = false;
    bool m_ready = false;
    bool m_flush_scheduled = false;
    std::vector<std::pair<std::string, Json>> m_outbox;
    // Work posted for this view checks it is still alive through a weak reference to this.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace vessaro::shell
