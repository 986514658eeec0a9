/*
 * Applies two settings to web views that already exist: the session token, handed over by running
 * a script in the tab, and the overscroll colour. The token passes through without being stored,
 * while the colour text is also kept in `tabs.overscroll`, behind a mutex.
 */
#include "tabs/tab_settings.h"

#include "base/labels.h"
#include "base/text.h"
#include "tabs/tab_id.h"
#include "tabs/tab_scripts.h"
#include "tabs/tabs.h"

namespace vessaro::tabs {

std::string session_script(std::string_view set_script, std::string_view clear_script,
                           std::string_view trusted_host_function,
                           const std::optional<std::string>& token) {
    // Only a missing token clears; an empty string still takes the path that sets one.
    if (!token) {
        return call_expression(clear_script, {});
    }
    return call_expression(set_script,
                           {std::string(trusted_host_function), to_json_text(Json(*token))});
}

Result<Json> set_tab_session(Tabs& tabs, std::string id, std::optional<std::string> token) {
    shell::WebViews& web_views = tabs.shell.web_views;
    const std::string label = labels::tab_label(id);
    auto tab = tabs.states.find(id);
    // Both are tested because a state can outlive its web view while something still holds it.
    if (!tab || !web_views.has_web_view(label)) {
        return Error{"no tab " + id};
    }
    // Reading the generation now asks about the current load, so a document that has not committed
    // yet gets no token. The caller sees success either way.
    if (token && !tab->trusted_document(tab->generation.load())) {
        return Json(nullptr);
    }
    // The document can change before the script runs, which is why the trusted-host function goes
    // along with the token.
    web_views.evaluate_script(label, shell::ScriptWorld::Shell,
                              session_script(web_views.page_script(kSetSessionScript),
                                             web_views.page_script(kClearSessionScript),
                                             trusted_host_function(web_views), token),
                              {});
    return Json(nullptr);
}

// For example, " ##1A2b3C " is cut to "1A2b3C" and gives 26, 43 and 60: the first pair is 1 * 16 +
// 10.
std::optional<shell::Rgb> parse_overscroll_color(std::string_view text) {
    text = trim_white_space(text);
    while (!text.empty() && text.front() == '#') {
        text.remove_prefix(1);
    }
    if (text.size() != 6) {
        return std::nullopt;
    }
    uint8_t channels[3] = {};
    for (size_t i = 0; i < 3; ++i) {
        const int high = hex_digit_value(text[2 * i]);
        const int low = hex_digit_value(text[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        channels[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return shell::Rgb{channels[0], channels[1], channels[2]};
}

void apply_overscroll_color(shell::WebViews& web_views, const std::string& label,
                            std::string_view color) {
    if (auto rgb = parse_overscroll_color(color)) {
        web_views.set_under_page_color(label, *rgb);
    }
}

void OverscrollColor::set(std::string color) {
    std::lock_guard lock(m_mutex);
    m_color = std::move(color);
}

std::optional<std::string> OverscrollColor::get() const {
    std::lock_guard lock(m_mutex);
    return m_color;
}

Result<Json> set_overscroll_color(Tabs& tabs, std::string chrome, std::string color,
                                  std::vector<std::string> ids) {
    // The text is stored unparsed, so a malformed colour is remembered too, while the web views
    // keep the colour they have.
    tabs.overscroll.set(color);
    apply_overscroll_color(tabs.shell.web_views, chrome, color);
    for (const auto& t : ids) {
        apply_overscroll_color(tabs.shell.web_views, labels::tab_label(t), color);
    }
    return Json(nullptr);
}

}  // namespace vessaro::tabs
