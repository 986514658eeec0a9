#include "tabs/tab_commands.h"

#include <cstring>
#include <memory>

#include "base/clock.h"
#include "base/labels.h"
#include "base/url.h"
#include "protocol/events.h"
#include "tabs/navigation_commands.h"
#include "tabs/open_external.h"
#include "tabs/page_requests.h"
#include "tabs/tab_icon.h"
#include "tabs/tab_id.h"
#include "tabs/tab_scripts.h"
#include "tabs/tab_settings.h"
#include "tabs/tab_state.h"
#include "tabs/tab_url.h"
#include "tabs/tab_zoom.h"
#include "tabs/tabs.h"
#include "tabs/user_agent.h"

namespace vessaro::tabs {

namespace {

shell::ChildWebViewSpec tab_spec(Tabs& tabs, const std::string& chrome,
                                 const std::shared_ptr<TabState>& tab, const Url& url,
                                 shell::Rect bounds, bool incognito) {
    shell::ChildWebViewSpec spec;
    spec.label = labels::tab_label(tab->id());
    spec.url = url.href();
    spec.init_scripts = {tab_content_script(tabs.shell.web_views)};
    spec.shell_world_scripts = {std::string(tabs.shell.web_views.page_script(kTabWatchScript))};
    spec.user_agent = std::string(ua_for_url(url));
    spec.is_private = incognito;
    spec.data_store_id = persistent_store_id();
    spec.bounds = bounds;

    Tabs* owner = &tabs;
    // A page's mail, phone and message links go to the desktop, never to the engine.
    spec.on_navigation = [owner, tab](const shell::NavigationRequest& request) {
        if (!is_handed_to_desktop(request.url)) {
            return true;
        }
        if (judge_hand_off(tab->launches, request, now_ms()) == PageRequestVerdict::Allow) {
            open_external(owner->shell.app, request.url);
        }
        return false;
    };
    // The handlers hold the tab's state; observers are looked up when they run, so that one
    // that subscribes after the tab was created observes it too.
    spec.on_page_load = [owner, tab](shell::PageLoadPhase phase, const std::string& target) {
        switch (phase) {
            case shell::PageLoadPhase::Started:
                tab->load_started();
                break;
            case shell::PageLoadPhase::Committed:
                tab->load_committed(target);
                // The web view keeps its zoom across navigations; each site has its own.
                owner->shell.web_views.set_zoom(labels::tab_label(tab->id()),
                                                tab->zoom.level(zoom_site(target)));
                break;
            case shell::PageLoadPhase::Finished:
                tab->load_finished();
                break;
        }
        owner->observers.each([&](TabObserver& observer) {
            switch (phase) {
                case shell::PageLoadPhase::Started:
                    observer.load_started(tab, target);
                    break;
                case shell::PageLoadPhase::Committed:
                    observer.load_committed(tab, target);
                    break;
                case shell::PageLoadPhase::Finished:
                    observer.load_finished(tab, target);
                    break;
            }
        });
    };
    spec.on_redirect = [owner, tab](const std::string& target) {
        owner->observers.each(
            [&](TabObserver& observer) { observer.load_redirected(tab, target); });
    };
    spec.on_load_failed = [owner, tab](const std::string& target, const std::string& error) {
        tab->load_failed();
        owner->observers.each(
            [&](TabObserver& observer) { observer.load_failed(tab, target, error); });
    };
    spec.on_icon = icon_forwarder(tabs, tab->id());
    spec.on_address = address_forwarder(tabs, tab->id());
    // The engine opens nothing itself; the chrome that created the tab opens a new tab, when
    // the page may have one.
    spec.on_new_window = [owner, chrome, tab](const shell::NavigationRequest& request) {
        if (judge_new_tab(tab->launches, request, now_ms()) == PageRequestVerdict::Allow) {
            protocol::emit_to(owner->shell.events, chrome, protocol::events::kTabOpenNew,
                              Json(request.url));
        }
    };
    // A link opened elsewhere by the user's own press or menu choice needs only to be a web
    // page; a click the page may have made counts against the same allowance as its own new
    // tabs.
    spec.on_open_link = [owner, chrome, tab](const shell::NavigationRequest& request,
                                             shell::LinkTarget target, bool by_user) {
        const bool allowed =
            by_user ? page_may_open(request.url)
                    : judge_new_tab(tab->launches, request, now_ms()) == PageRequestVerdict::Allow;
        if (!allowed) {
            return;
        }
        const auto& event = target == shell::LinkTarget::NewWindow
                                ? protocol::events::kTabOpenWindow
                                : protocol::events::kTabOpenBackground;
        protocol::emit_to(owner->shell.events, chrome, event, Json(request.url));
    };
    // The engine writes the tab's downloads into the staging folder; each one reports its steps
    // to the chrome that owned the tab when it started, even after the tab closes or moves.
    spec.on_download.decide_destination = [owner, tab,
                                           incognito](const shell::DownloadRequest& request) {
        const downloads::DownloadOrigin origin{tab->id(), owner->owners.owner_chrome(tab->id()),
                                               incognito};
        return owner->downloads.requested(origin, request);
    };
    spec.on_download.finished = [owner](shell::DownloadKey key, bool succeeded) {
        owner->downloads.finished(key, succeeded);
    };
    spec.on_history_button = [owner, tab](int step) {
        (void)(step < 0 ? go_back(*owner, tab->id()) : go_forward(*owner, tab->id()));
    };
    spec.on_zoom_wheel = [owner, tab](int direction) {
        (void)zoom_tab(*owner, tab->id(), direction > 0 ? "in" : "out");
    };
    // The camera and microphone are asked for through the observer that takes the request.
    spec.on_media_request = [owner, tab](const shell::MediaRequest& request,
                                         shell::MediaAnswer answer) {
        bool taken = false;
        owner->observers.each([&](TabObserver& observer) {
            taken = taken || observer.media_requested(tab, request, answer);
        });
        if (!taken) {
            answer(false);
        }
    };
    return spec;
}

}  // namespace

std::array<uint8_t, 16> persistent_store_id() {
    std::array<uint8_t, 16> id{};
    constexpr char kName[] = "VESSARO-BROWSER";
    static_assert(sizeof kName - 1 == 15);
    std::memcpy(id.data(), kName, 15);
    id[15] = 1;
    return id;
}

Result<void> build_tab(Tabs& tabs, const std::string& chrome, const std::string& id, const Url& url,
                       shell::Rect bounds, bool incognito, bool early) {
    shell::Shell& shell = tabs.shell;
    if (early) {
        tabs.owners.record_held(id, chrome);
    } else {
        tabs.owners.record(id, chrome);
    }
    auto tab = std::make_shared<TabState>(id);
    tabs.states.add(tab);
    const std::string label = labels::tab_label(id);
    auto spec = tab_spec(tabs, chrome, tab, url, bounds, incognito);
    spec.parked = early;
    tabs.observers.each(
        [&](TabObserver& observer) { observer.configure_tab(*tab, url.href(), spec); });
    auto built = shell.web_views.add_child_web_view(chrome, std::move(spec));
    if (!built) {
        // The owner entry stays until close_tab, as for any tab.
        return Error{built.error()};
    }
    shell.web_views.allow_element_fullscreen(label);
    if (auto color = tabs.overscroll.get()) {
        apply_overscroll_color(shell.web_views, label, *color);
    }
    tabs.observers.each([&](TabObserver& observer) { observer.tab_created(tab); });
    return {};
}

Result<Json> create_tab(Tabs& tabs, std::string chrome, std::string id, std::string url,
                        shell::Rect bounds, bool incognito) {
    shell::Shell& shell = tabs.shell;
    if (!shell.windows.has_window(chrome)) {
        return Error{"window " + chrome + " missing"};
    }
    auto parsed = Url::parse(url);
    if (!parsed) {
        return Error{"invalid url: " + url};
    }
    if (auto valid = check_tab_id(id); !valid) {
        return Error{valid.error()};
    }
    if (auto valid = check_bounds(bounds); !valid) {
        return Error{valid.error()};
    }
    if (auto early = tabs.early.take(id); early && early->built) {
        if (early->chrome == chrome && early->url == parsed->href() && !incognito) {
            // The chrome claims the tab built for it: it shows, and the chrome hears
            // everything its page did so far.
            shell.web_views.set_web_view_bounds(labels::tab_label(id), bounds);
            tabs.owners.claim(shell.events, id);
            return Json(nullptr);
        }
        // Asked for differently: the early page goes, and the tab is built as asked.
        (void)close_tab(tabs, id);
    }
    if (auto built = build_tab(tabs, chrome, id, *parsed, bounds, incognito, false); !built) {
        return Error{built.error()};
    }
    return Json(nullptr);
}

Result<Json> show_tab(shell::WebViews& web_views, std::string id, std::vector<std::string> ids,
                      shell::Rect bounds) {
    if (auto valid = check_bounds(bounds); !valid) {
        return Error{valid.error()};
    }
    for (const auto& t : ids) {
        const std::string label = labels::tab_label(t);
        if (!web_views.has_web_view(label)) {
            continue;
        }
        if (t == id) {
            web_views.set_web_view_bounds(label, bounds);
        } else {
            web_views.park_web_view(label);
        }
    }
    return Json(nullptr);
}

Result<Json> set_content_bounds(shell::WebViews& web_views, std::string active_id,
                                shell::Rect bounds) {
    if (auto valid = check_bounds(bounds); !valid) {
        return Error{valid.error()};
    }
    const std::string label = labels::tab_label(active_id);
    if (web_views.has_web_view(label)) {
        web_views.set_web_view_bounds(label, bounds);
    }
    return Json(nullptr);
}

Result<Json> close_tab(Tabs& tabs, std::string id) {
    const std::string label = labels::tab_label(id);
    if (tabs.shell.web_views.has_web_view(label)) {
        tabs.shell.web_views.close_web_view(label);
    }
    tabs.owners.forget(id);
    tabs.states.forget(id);
    return Json(nullptr);
}

}  // namespace vessaro::tabs
