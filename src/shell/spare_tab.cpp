#include "shell/spare_tab.h"

#include <gtk/gtk.h>

#include <utility>

#include "shell/web_view_settings.h"

namespace vessaro::shell {

std::unique_ptr<SpareTab> SpareTab::start(WebKitWebContext* context,
                                          std::chrono::milliseconds keep) {
    std::unique_ptr<SpareTab> spare(new SpareTab);
    auto settings = make_web_view_settings(WebViewRole::Tab);
    auto* web_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                  "settings", settings.get(), nullptr));
    spare->m_web_view =
        GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(web_view)));
    // Asking the empty document for anything starts the web process; a load would too, but
    // would stay in the tab's history as a page to go back to.
    webkit_web_view_evaluate_javascript(web_view, "0", -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
    spare->m_release_source = g_timeout_add(
        static_cast<guint>(keep.count()),
        +[](gpointer self) -> gboolean {
            auto* waiting = static_cast<SpareTab*>(self);
            waiting->m_release_source = 0;
            waiting->release();
            return G_SOURCE_REMOVE;
        },
        spare.get());
    return spare;
}

SpareTab::~SpareTab() {
    if (m_release_source != 0) {
        g_source_remove(m_release_source);
    }
    release();
}

GObjectPtr<WebKitWebView> SpareTab::take(WebKitWebContext* context) {
    if (!m_web_view || webkit_web_view_get_context(m_web_view.get()) != context) {
        return {};
    }
    if (m_release_source != 0) {
        g_source_remove(m_release_source);
        m_release_source = 0;
    }
    return std::exchange(m_web_view, {});
}

void SpareTab::release() {
    if (auto web_view = std::exchange(m_web_view, {})) {
        // Destroying the widget ends its page and, with it, the web process it alone used.
        gtk_widget_destroy(GTK_WIDGET(web_view.get()));
    }
}

}  // namespace vessaro::shell
