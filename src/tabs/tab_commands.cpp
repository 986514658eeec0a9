#include "tabs/tab_commands.h"

#include <cstring>
#include <memory>

#include "base/url.h"
#include "tabs/open_external.h"
#include "tabs/page_script_text.h"
#include "tabs/tab_id.h"
#include "tabs/tab_observer.h"
#include "tabs/tab_owners.h"
#include "tabs/tab_settings.h"
#include "tabs/tab_state.h"
#include "tabs/user_agent.h"

namespace vessaro::tabs {

namespace {

// Links to these schemes belong to the desktop's mail, phone and messaging programs.
bool is_handed_to_desktop(const std::string& url) {
    auto parsed = Url::parse(url);
    if (!parsed) {
        return false;
    }
    const std::string_view scheme = parsed->scheme();
    return scheme == "mailto" || scheme == "tel" || scheme == "sms";
}

shell::ChildWebViewSpec tab_spec(shell::Shell& shell, const std::string& chrome,
                                 const std::shared_ptr<TabState>& tab, const Url& url,
                                 shell::Rect bounds, bool incognito) {
    shell::ChildWebViewSpec spec;
    spec.label = tab_label(tab->id());
    spec.url = url.href();
    spec.init_scripts = {tab_content_script(shell)};
    spec.user_agent = std::string(ua_for_url(url));
    spec.is_private = incognito;
    spec.data_store_id = persistent_store_id();
    spec.bounds = bounds;

    shell::Shell* sh = &shell;
    spec.on_navigation = [sh](const std::string& target) {
        if (is_handed_to_desktop(target)) {
            open_external(*sh, target);
            return false;
        }
        return true;
    };
    // The handlers hold the tab's state; the observer is looked up when they run, so that a
    // tab created before page observation was installed is observed too.
    spec.on_page_load = [sh, tab](shell::PageLoadPhase phase, const std::string& target) {
        auto observer = tab_observer();
        if (!observer) {
            return;
        }
        switch (phase) {
            case shell::PageLoadPhase::Started:
                observer->load_started(*sh, tab, target);
                break;
            case shell::PageLoadPhase::Committed:
                observer->load_committed(*sh, tab, target);
                break;
            case shell::PageLoadPhase::Finished:
                observer->load_finished(*sh, tab, target);
                break;
        }
    };
    spec.on_load_failed = [sh, tab](const std::string& target, const std::string& error) {
        if (auto observer = tab_observer()) {
            observer->load_failed(*sh, tab, target, error);
        }
    };
    // The engine opens nothing itself; the chrome that created the tab opens a new tab.
    spec.on_new_window = [sh, chrome](const std::string& target) {
        sh->emit_to(chrome, "tab://open-new", Json(target));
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

Result<Json> create_tab(shell::Shell& shell, std::string chrome, std::string id, std::string url,
                        shell::Rect bounds, bool incognito) {
    if (!shell.has_window(chrome)) {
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

    record_tab_owner(id, chrome);
    auto tab = std::make_shared<TabState>(id);
    const std::string label = tab_label(id);
    auto built =
        shell.add_child_web_view(chrome, tab_spec(shell, chrome, tab, *parsed, bounds, incognito));
    if (!built) {
        // The owner entry stays until close_tab, as for any tab.
        return Error{built.error()};
    }
    shell.allow_element_fullscreen(label);
    apply_last_overscroll_color(shell, label);
    if (auto observer = tab_observer()) {
        observer->tab_created(shell, tab);
    }
    return Json(nullptr);
}

Result<Json> show_tab(shell::Shell& shell, std::string id, std::vector<std::string> ids,
                      shell::Rect bounds) {
    if (auto valid = check_bounds(bounds); !valid) {
        return Error{valid.error()};
    }
    for (const auto& t : ids) {
        const std::string label = tab_label(t);
        if (!shell.has_web_view(label)) {
            continue;
        }
        if (t == id) {
            shell.set_web_view_bounds(label, bounds);
        } else {
            shell.move_web_view(label, kParkedPosition);
        }
    }
    return Json(nullptr);
}

Result<Json> set_content_bounds(shell::Shell& shell, std::string active_id, shell::Rect bounds) {
    if (auto valid = check_bounds(bounds); !valid) {
        return Error{valid.error()};
    }
    const std::string label = tab_label(active_id);
    if (shell.has_web_view(label)) {
        shell.set_web_view_bounds(label, bounds);
    }
    return Json(nullptr);
}

Result<Json> close_tab(shell::Shell& shell, std::string id) {
    const std::string label = tab_label(id);
    if (shell.has_web_view(label)) {
        shell.close_web_view(label);
    }
    forget_tab_owner(id);
    return Json(nullptr);
}

}  // namespace vessaro::tabs
