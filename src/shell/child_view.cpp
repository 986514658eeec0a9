#include "shell/child_view.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <string_view>

#include "base/config.h"
#include "shell/gobject_ptr.h"
#include "shell/gtk_shell.h"
#include "shell/icon_png.h"
#include "shell/main_thread.h"
#include "shell/web_contexts.h"
#include "shell/web_view_settings.h"

namespace vessaro::shell {

namespace {

int to_pixels(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::clamp(value, -1.0e6, 1.0e6)));
}

// The engine's reason for an address on a port it never connects to (the ports of other
// protocols that web pages must not reach).
constexpr char kRestrictedPortReason[] = "Not allowed to use restricted network port";

// Whether the engine, asked for a web address, put an empty document in its place. It does
// that, without reporting a failed load, for an address on a port it refuses.
bool replaced_by_blank(const std::string& requested, const char* committed) {
    return committed && std::string_view(committed) == "about:blank" &&
           (requested.starts_with("http://") || requested.starts_with("https://"));
}

// Where a child view's engine web view keeps the view's label.
constexpr char kLabelKey[] = "vessaro-child-view-label";

// Whether a response the top frame received is to be saved rather than shown: the server says
// it is an attachment, or the engine cannot show its type.
bool is_download_response(WebKitResponsePolicyDecision* decision) {
    if (!webkit_response_policy_decision_is_mime_type_supported(decision)) {
        return true;
    }
    WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
    SoupMessageHeaders* headers =
        response ? webkit_uri_response_get_http_headers(response) : nullptr;
    char* disposition = nullptr;
    if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) {
        return false;
    }
    const bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
    g_free(disposition);
    return attachment;
}

NavigationRequest navigation_request(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    return NavigationRequest{uri ? uri : "",
                             webkit_navigation_action_is_user_gesture(action) != FALSE};
}

// A context-menu item that opens the link (or image) under the pointer elsewhere.
WebKitContextMenuItem* open_elsewhere_item(const char* title, const char* name,
                                           const std::string& url, LinkTarget target,
                                           const ChildWebViewSpec& spec) {
    struct Choice {
        std::function<void(const NavigationRequest&, LinkTarget, bool)> open;
        std::string url;
        LinkTarget target;
    };
    GSimpleAction* action = g_simple_action_new(name, nullptr);
    g_signal_connect_data(
        action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant*, gpointer data) {
            auto* choice = static_cast<Choice*>(data);
            // A choice in the menu is the user's own act.
            choice->open(NavigationRequest{choice->url, true}, choice->target, true);
        }),
        new Choice{spec.on_open_link, url, target},
        +[](gpointer data, GClosure*) { delete static_cast<Choice*>(data); }, GConnectFlags{});
    WebKitContextMenuItem* item =
        webkit_context_menu_item_new_from_gaction(G_ACTION(action), title, nullptr);
    g_object_unref(action);
    return item;
}

// The engine's camera and microphone, and its stand-ins where the configuration asks for them
// (a machine without devices refuses before any prompt).
void enable_media_capture(WebKitSettings* settings) {
    webkit_settings_set_enable_media_stream(settings, TRUE);
    if (config().mock_capture_devices) {
        webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
    }
}

// The engine's request, held until it is answered once: from any thread, with the first answer
// given, or as a refusal when every copy of the answer is dropped unanswered.
class PendingMediaRequest {
public:
    explicit PendingMediaRequest(WebKitPermissionRequest* request)
        : m_request(GObjectPtr<WebKitPermissionRequest>::retain(request)) {}
    PendingMediaRequest(const PendingMediaRequest&) = delete;
    PendingMediaRequest& operator=(const PendingMediaRequest&) = delete;
    ~PendingMediaRequest() {
        if (!m_answered.exchange(true)) {
            settle(m_request, false);
        } else if (!MainThread::is_current()) {
            // The last reference goes on the main thread, where the engine uses it.
            MainThread::post([request = std::move(m_request)] {});
        }
    }

    void answer(bool allow) {
        if (!m_answered.exchange(true)) {
            settle(m_request, allow);
        }
    }

private:
    static void settle(GObjectPtr<WebKitPermissionRequest> request, bool allow) {
        MainThread::post([request = std::move(request), allow] {
            if (allow) {
                webkit_permission_request_allow(request.get());
            } else {
                webkit_permission_request_deny(request.get());
            }
        });
    }

    GObjectPtr<WebKitPermissionRequest> m_request;
    std::atomic<bool> m_answered{false};
};

MediaAnswer media_answer(WebKitPermissionRequest* request) {
    auto pending = std::make_shared<PendingMediaRequest>(request);
    return [pending](bool allow) { pending->answer(allow); };
}

}  // namespace

std::string ChildView::label_of(WebKitWebView* web_view) {
    const auto* label = static_cast<const char*>(g_object_get_data(G_OBJECT(web_view), kLabelKey));
    return label ? label : "";
}

ChildView::ChildView(GtkShell& shell, ChildWebViewSpec spec)
    : m_shell(shell), m_spec(std::move(spec)) {}

ChildView* ChildView::create(GtkShell& shell, GtkFixed* layer, ChildWebViewSpec spec) {
    auto* view = new ChildView(shell, std::move(spec));
    const ChildWebViewSpec& s = view->m_spec;

    auto settings = make_web_view_settings(WebViewRole::Tab);
    if (!s.user_agent.empty()) {
        webkit_settings_set_user_agent(settings.get(), s.user_agent.c_str());
    }
    if (s.on_media_request) {
        enable_media_capture(settings.get());
    }
    WebKitWebContext* context =
        s.is_private ? shell.contexts().private_tabs() : shell.contexts().tabs(s.data_store_id);
    // The spare web view started for the first tab, whose process is running already, or a
    // new one. Either has no page yet: its scripts and filter are in place before the first.
    GObjectPtr<WebKitWebView> web_view = shell.take_spare_tab(context);
    if (web_view) {
        webkit_web_view_set_settings(web_view.get(), settings.get());
    } else {
        web_view = GObjectPtr<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
            WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings.get(), nullptr))));
    }
    view->m_web_view = web_view.get();
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(web_view.get());
    const auto add_scripts = [&](const std::vector<std::string>& scripts, const char* world) {
        for (const auto& script : scripts) {
            WebKitUserScript* user_script =
                world ? webkit_user_script_new_for_world(
                            script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                            WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
                      : webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                               nullptr);
            webkit_user_content_manager_add_script(content, user_script);
            webkit_user_script_unref(user_script);
        }
    };
    add_scripts(s.init_scripts, nullptr);
    add_scripts(s.shell_world_scripts, kShellWorldName);
    // The content filter is in place before the first request goes out.
    if (s.content_filter) {
        if (WebKitUserContentFilter* filter = shell.content_filter(*s.content_filter)) {
            webkit_user_content_manager_add_filter(content, filter);
        }
    }

    g_object_set_data_full(G_OBJECT(view->m_web_view), kLabelKey, g_strdup(s.label.c_str()),
                           g_free);
    g_signal_connect(view->m_web_view, "destroy", G_CALLBACK(on_destroy), view);
    g_signal_connect(view->m_web_view, "decide-policy", G_CALLBACK(on_decide_policy), view);
    g_signal_connect(view->m_web_view, "create", G_CALLBACK(on_create), view);
    g_signal_connect(view->m_web_view, "load-changed", G_CALLBACK(on_load_changed), view);
    g_signal_connect(view->m_web_view, "load-failed", G_CALLBACK(on_load_failed), view);
    g_signal_connect(view->m_web_view, "enter-fullscreen", G_CALLBACK(on_enter_fullscreen), view);
    g_signal_connect(view->m_web_view, "leave-fullscreen", G_CALLBACK(on_leave_fullscreen), view);
    g_signal_connect(
        view->m_web_view, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
            report_web_process_end(static_cast<ChildView*>(self)->label(), reason);
        }),
        view);
    g_signal_connect(view->m_web_view, "button-press-event", G_CALLBACK(on_button_press), view);
    g_signal_connect(view->m_web_view, "scroll-event", G_CALLBACK(on_scroll), view);
    g_signal_connect(view->m_web_view, "context-menu", G_CALLBACK(on_context_menu), view);
    if (s.on_media_request) {
        g_signal_connect(view->m_web_view, "permission-request", G_CALLBACK(on_permission_request),
                         view);
    }
    g_signal_connect(view->m_web_view, "notify::favicon", G_CALLBACK(on_favicon_changed), view);
    // Redirects, fragment jumps and history.pushState/replaceState change the address; history
    // steps within the document change only the back-forward list.
    g_signal_connect_swapped(view->m_web_view, "notify::uri", G_CALLBACK(on_address_changed), view);
    g_signal_connect_swapped(webkit_web_view_get_back_forward_list(view->m_web_view), "changed",
                             G_CALLBACK(on_address_changed), view);
    WebKitFindController* finder = webkit_web_view_get_find_controller(view->m_web_view);
    g_signal_connect(finder, "found-text", G_CALLBACK(on_found_text), view);
    g_signal_connect(finder, "failed-to-find-text", G_CALLBACK(on_failed_to_find_text), view);

    view->m_layer = GTK_WIDGET(layer);
    gtk_fixed_put(layer, GTK_WIDGET(view->m_web_view), 0, 0);
    g_signal_connect(view->m_layer, "size-allocate", G_CALLBACK(on_layer_allocated), view);
    if (s.parked) {
        view->m_bounds = s.bounds;
        view->place(s.bounds);
        view->park();
    } else {
        view->set_bounds(s.bounds);
    }
    gtk_widget_show(GTK_WIDGET(view->m_web_view));
    if (!s.url.empty()) {
        webkit_web_view_load_uri(view->m_web_view, s.url.c_str());
    }
    return view;
}

void ChildView::load(const std::string& url) {
    m_address_live = false;
    webkit_web_view_load_uri(m_web_view, url.c_str());
}

void ChildView::set_bounds(Rect bounds) {
    m_bounds = bounds;
    if (!m_fullscreen) {
        place(m_bounds);
    }
    gtk_widget_set_child_visible(GTK_WIDGET(m_web_view), TRUE);
}

void ChildView::park() {
    // Not drawn and unmapped, but still allocated its size: showing it again needs no layout
    // of the page.
    gtk_widget_set_child_visible(GTK_WIDGET(m_web_view), FALSE);
}

void ChildView::place(Rect bounds) {
    GtkWidget* widget = GTK_WIDGET(m_web_view);
    gtk_fixed_move(GTK_FIXED(m_layer), widget, to_pixels(bounds.x), to_pixels(bounds.y));
    gtk_widget_set_size_request(widget, std::max(0, to_pixels(bounds.width)),
                                std::max(0, to_pixels(bounds.height)));
}

void ChildView::fill_layer() {
    GtkAllocation area;
    gtk_widget_get_allocation(m_layer, &area);
    place(Rect{0, 0, static_cast<double>(area.width), static_cast<double>(area.height)});
}

void ChildView::close() {
    gtk_widget_destroy(GTK_WIDGET(m_web_view));
}

void ChildView::find(const FindRequest& request, std::function<void(bool)> on_done) {
    WebKitFindController* finder = webkit_web_view_get_find_controller(m_web_view);
    if (request.query.empty()) {
        // The engine keeps the highlights of the last search until it is told to finish.
        m_find_last.reset();
        webkit_find_controller_search_finish(finder);
        return;
    }
    m_find_done = std::move(on_done);
    if (m_find_last && m_find_last->first == request.query &&
        m_find_last->second == request.case_sensitive) {
        // A search for the same text again would select the same match again.
        if (request.backwards) {
            webkit_find_controller_search_previous(finder);
        } else {
            webkit_find_controller_search_next(finder);
        }
        return;
    }
    m_find_last = std::make_pair(request.query, request.case_sensitive);
    uint32_t options = WEBKIT_FIND_OPTIONS_WRAP_AROUND;
    if (!request.case_sensitive) {
        options |= WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE;
    }
    if (request.backwards) {
        options |= WEBKIT_FIND_OPTIONS_BACKWARDS;
    }
    webkit_find_controller_search(finder, request.query.c_str(), options, G_MAXUINT);
}

void ChildView::on_found_text(WebKitFindController*, guint, gpointer self) {
    auto* view = static_cast<ChildView*>(self);
    if (view->m_find_done) {
        view->m_find_done(true);
    }
}

void ChildView::on_failed_to_find_text(WebKitFindController*, gpointer self) {
    auto* view = static_cast<ChildView*>(self);
    if (view->m_find_done) {
        view->m_find_done(false);
    }
}

void ChildView::on_favicon_changed(WebKitWebView* web_view, GParamSpec*, gpointer self) {
    // The engine loaded the icon in the web view's own context (its cookies, its cache, its
    // icon database); only the pixels go on, so that the chrome never loads the page's URL.
    auto* view = static_cast<ChildView*>(self);
    if (view->m_spec.on_icon) {
        view->m_spec.on_icon(icon_png_data_url(webkit_web_view_get_favicon(web_view)));
    }
}

void ChildView::on_address_changed(gpointer self) {
    auto* view = static_cast<ChildView*>(self);
    if (view->m_address_source != 0) {
        return;
    }
    view->m_address_source = g_idle_add(
        +[](gpointer data) -> gboolean {
            auto* changed = static_cast<ChildView*>(data);
            changed->m_address_source = 0;
            changed->report_address(false);
            return G_SOURCE_REMOVE;
        },
        view);
}

void ChildView::report_address(bool commit) {
    if (!m_address_live || !m_spec.on_address) {
        return;
    }
    const char* uri = webkit_web_view_get_uri(m_web_view);
    PageAddress address{uri ? uri : "", webkit_web_view_can_go_back(m_web_view) != FALSE,
                        webkit_web_view_can_go_forward(m_web_view) != FALSE};
    if (address.url.empty() ||
        (!commit && m_reported_address && m_reported_address->url == address.url &&
         m_reported_address->can_go_back == address.can_go_back &&
         m_reported_address->can_go_forward == address.can_go_forward)) {
        return;
    }
    m_reported_address = address;
    m_spec.on_address(address);
}

gboolean ChildView::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
    auto* view = static_cast<ChildView*>(self);
    if (event->type != GDK_BUTTON_PRESS) {
        return FALSE;
    }
    // A middle or Control press the page goes on to handle: a link it lands on opens in a
    // background tab as the user's own choice (see open_link_elsewhere).
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if ((event->button == GDK_BUTTON_MIDDLE && modifiers == 0) ||
        (event->button == GDK_BUTTON_PRIMARY && modifiers == GDK_CONTROL_MASK)) {
        if (view->m_link_presses.size() == kMaxLinkPresses) {
            view->m_link_presses.pop_front();
        }
        view->m_link_presses.push_back(LinkPress{event->button, g_get_monotonic_time()});
        return FALSE;
    }
    // The mouse's back and forward buttons (8 and 9 on X11 and Wayland) step through the tab's
    // history; the page does not see them.
    if ((event->button != 8 && event->button != 9) || !view->m_spec.on_history_button) {
        return FALSE;
    }
    view->m_spec.on_history_button(event->button == 8 ? -1 : 1);
    return TRUE;
}

gboolean ChildView::on_scroll(GtkWidget*, GdkEventScroll* event, gpointer self) {
    // Control and the wheel zoom the page instead of scrolling it.
    auto* view = static_cast<ChildView*>(self);
    const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
    if (modifiers != GDK_CONTROL_MASK || !view->m_spec.on_zoom_wheel) {
        return FALSE;
    }
    int direction = 0;
    if (event->direction == GDK_SCROLL_UP) {
        direction = 1;
    } else if (event->direction == GDK_SCROLL_DOWN) {
        direction = -1;
    } else if (event->direction == GDK_SCROLL_SMOOTH && std::isfinite(event->delta_y)) {
        // A wheel notch is a delta of 1; a touchpad's small deltas add up to one.
        view->m_zoom_scroll = std::clamp(view->m_zoom_scroll + event->delta_y, -1.0, 1.0);
        if (std::abs(view->m_zoom_scroll) >= 1.0) {
            direction = view->m_zoom_scroll < 0 ? 1 : -1;
            view->m_zoom_scroll = 0;
        }
    }
    if (direction != 0) {
        view->m_spec.on_zoom_wheel(direction);
    }
    return TRUE;
}

gboolean ChildView::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                    WebKitHitTestResult* hit, gpointer self) {
    // The engine's "in new window" items would go through the page's new-window request and
    // end up as a tab; they are replaced by items that do what they say.
    auto* view = static_cast<ChildView*>(self);
    GList* items = g_list_copy(webkit_context_menu_get_items(menu));
    for (GList* entry = items; entry; entry = entry->next) {
        auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
        const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
        const bool link = action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW;
        const bool image = action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW;
        const bool other = action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW ||
                           action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW ||
                           action == WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW;
        if (!link && !image && !other) {
            continue;
        }
        const gint position = g_list_index(webkit_context_menu_get_items(menu), item);
        const char* uri = link    ? webkit_hit_test_result_get_link_uri(hit)
                          : image ? webkit_hit_test_result_get_image_uri(hit)
                                  : nullptr;
        webkit_context_menu_remove(menu, item);
        if (!uri || !view->m_spec.on_open_link) {
            continue;
        }
        const std::string url(uri);
        if (link) {
            webkit_context_menu_insert(
                menu,
                open_elsewhere_item("Open Link in New Window", "open-link-window", url,
                                    LinkTarget::NewWindow, view->m_spec),
                position);
            webkit_context_menu_insert(
                menu,
                open_elsewhere_item("Open Link in New Tab", "open-link-tab", url,
                                    LinkTarget::BackgroundTab, view->m_spec),
                position);
        } else {
            webkit_context_menu_insert(
                menu,
                open_elsewhere_item("Open Image in New Tab", "open-image-tab", url,
                                    LinkTarget::BackgroundTab, view->m_spec),
                position);
        }
    }
    g_list_free(items);
    return FALSE;
}

bool ChildView::open_link_elsewhere(WebKitNavigationAction* action) {
    if (!m_spec.on_open_link || webkit_navigation_action_get_navigation_type(action) !=
                                    WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        return false;
    }
    const guint button = webkit_navigation_action_get_mouse_button(action);
    const guint modifiers =
        webkit_navigation_action_get_modifiers(action) & gtk_accelerator_get_default_mod_mask();
    const bool middle = button == GDK_BUTTON_MIDDLE && modifiers == 0;
    const bool control = button == GDK_BUTTON_PRIMARY && modifiers == GDK_CONTROL_MASK;
    if (!middle && !control) {
        return false;
    }
    // A press the shell saw is the user's; each opens one link, the oldest first. A page can
    // make its own clicks look like these, and those count against its allowance.
    constexpr gint64 kPressLifetimeUs = 2'000'000;
    const gint64 now = g_get_monotonic_time();
    std::erase_if(m_link_presses,
                  [&](const LinkPress& press) { return now - press.time_us >= kPressLifetimeUs; });
    const auto press =
        std::find_if(m_link_presses.begin(), m_link_presses.end(),
                     [&](const LinkPress& candidate) { return candidate.button == button; });
    const bool pressed = press != m_link_presses.end();
    if (pressed) {
        m_link_presses.erase(press);
    }
    m_spec.on_open_link(navigation_request(action), LinkTarget::BackgroundTab, pressed);
    return true;
}

gboolean ChildView::on_enter_fullscreen(WebKitWebView*, gpointer self) {
    // The engine makes the window full screen; the tab has to cover the chrome inside it.
    auto* view = static_cast<ChildView*>(self);
    view->m_fullscreen = true;
    view->fill_layer();
    return FALSE;
}

gboolean ChildView::on_leave_fullscreen(WebKitWebView*, gpointer self) {
    auto* view = static_cast<ChildView*>(self);
    view->m_fullscreen = false;
    view->place(view->m_bounds);
    return FALSE;
}

void ChildView::on_layer_allocated(GtkWidget*, GdkRectangle*, gpointer self) {
    // The window changes size on its way into full screen (and may later); follow it, once
    // this layout pass is over, since a size asked for during it would not be laid out.
    auto* view = static_cast<ChildView*>(self);
    if (!view->m_fullscreen || view->m_fill_source != 0) {
        return;
    }
    view->m_fill_source = g_idle_add(
        +[](gpointer data) -> gboolean {
            auto* filling = static_cast<ChildView*>(data);
            filling->m_fill_source = 0;
            if (filling->m_fullscreen) {
                filling->fill_layer();
            }
            return G_SOURCE_REMOVE;
        },
        view);
}

void ChildView::on_destroy(GtkWidget*, gpointer self) {
    auto* view = static_cast<ChildView*>(self);
    // The engine still touches a web view that has been in element full screen shortly after
    // it is destroyed (WebKitGTK 2.50 crashes if it has been finalised by then). Keeping the
    // object, no longer a widget on screen, for a moment longer avoids that.
    g_object_ref(view->m_web_view);
    g_timeout_add_seconds(
        1,
        +[](gpointer web_view) -> gboolean {
            g_object_unref(web_view);
            return G_SOURCE_REMOVE;
        },
        view->m_web_view);
    g_signal_handlers_disconnect_by_data(view->m_web_view, view);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_find_controller(view->m_web_view),
                                         view);
    g_signal_handlers_disconnect_by_data(view->m_layer, view);
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view->m_web_view),
                                         view);
    if (view->m_fill_source != 0) {
        g_source_remove(view->m_fill_source);
    }
    if (view->m_address_source != 0) {
        g_source_remove(view->m_address_source);
    }
    view->m_shell.child_view_destroyed(view->label());
    delete view;
}

gboolean ChildView::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                          gpointer self) {
    auto* view = static_cast<ChildView*>(self);
    if (!WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        return FALSE;
    }
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const MediaRequest asked{webkit_user_media_permission_is_for_audio_device(media) != FALSE,
                             webkit_user_media_permission_is_for_video_device(media) != FALSE};
    // Screen capture keeps the engine's own answer.
    if (webkit_user_media_permission_is_for_display_device(media) ||
        (!asked.audio && !asked.video)) {
        return FALSE;
    }
    view->m_spec.on_media_request(asked, media_answer(request));
    return TRUE;
}

gboolean ChildView::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
    auto* view = static_cast<ChildView*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (view->m_spec.on_download.decide_destination &&
            webkit_response_policy_decision_is_main_frame_main_resource(response) &&
            is_download_response(response)) {
            webkit_policy_decision_download(decision);
            return TRUE;
        }
        return FALSE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(navigation);
    const NavigationRequest request = navigation_request(action);
    // A middle or Control click on a link opens it in a new tab behind this one.
    if (view->open_link_elsewhere(action)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // The engine opens no window of its own; the tab decides what to do with the URL.
        webkit_policy_decision_ignore(decision);
        if (view->m_spec.on_new_window) {
            view->m_spec.on_new_window(request);
        }
        return TRUE;
    }
    if (view->m_spec.on_navigation && !view->m_spec.on_navigation(request)) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

GtkWidget* ChildView::on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    // window.open() arrives here without a new-window policy decision first.
    auto* view = static_cast<ChildView*>(self);
    if (view->m_spec.on_new_window) {
        view->m_spec.on_new_window(navigation_request(action));
    }
    return nullptr;
}

void ChildView::on_load_changed(WebKitWebView* web_view, WebKitLoadEvent event, gpointer self) {
    auto* view = static_cast<ChildView*>(self);
    if (event == WEBKIT_LOAD_STARTED) {
        view->m_address_live = false;
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        view->m_address_live = true;
        view->report_address(true);
    }
    if (event == WEBKIT_LOAD_REDIRECTED && view->m_spec.on_redirect) {
        const char* target = webkit_web_view_get_uri(web_view);
        view->m_spec.on_redirect(target ? target : "");
    }
    if (!view->m_spec.on_page_load) {
        return;
    }
    const char* uri = webkit_web_view_get_uri(web_view);
    if (event == WEBKIT_LOAD_STARTED) {
        view->m_requested_uri = uri ? uri : "";
        view->m_spec.on_page_load(PageLoadPhase::Started, uri ? uri : "");
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        view->m_spec.on_page_load(PageLoadPhase::Committed, uri ? uri : "");
        // The empty document is committed as it is (no page of the address is in the view);
        // the user is told why the address did not load.
        if (replaced_by_blank(view->m_requested_uri, uri) && view->m_spec.on_load_failed) {
            view->m_spec.on_load_failed(view->m_requested_uri, kRestrictedPortReason);
        }
    } else if (event == WEBKIT_LOAD_FINISHED) {
        view->m_spec.on_page_load(PageLoadPhase::Finished, uri ? uri : "");
    }
}

gboolean ChildView::on_load_failed(WebKitWebView*, WebKitLoadEvent load_event, gchar* uri,
                                   GError* error, gpointer self) {
    auto* view = static_cast<ChildView*>(self);
    // A load that was stopped, replaced by a newer one or turned into a download is not a
    // failure the user needs to see.
    const bool cancelled =
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    const bool interrupted = g_error_matches(
        error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
    // A load given up before it committed leaves the document that was there, whose address
    // counts again; after a real failure nothing the web view shows has an address to report
    // until the next load commits.
    view->m_address_live = (cancelled || interrupted) && view->m_reported_address &&
                           load_event != WEBKIT_LOAD_COMMITTED;
    if (view->m_address_live) {
        on_address_changed(view);
    }
    if (!cancelled && !interrupted && view->m_spec.on_load_failed) {
        view->m_spec.on_load_failed(uri ? uri : "", error ? error->message : "");
    }
    // The chrome shows its own error page; suppress the engine's.
    return TRUE;
}

}  // namespace vessaro::shell
