#include "tabs/tab_settings.h"

#include <mutex>

#include "base/text.h"
#include "tabs/page_script_text.h"
#include "tabs/tab_id.h"

namespace vessaro::tabs {

namespace {

struct LastColor {
    std::mutex mutex;
    std::optional<std::string> color;
};

LastColor& last_color() {
    static auto* instance = new LastColor;
    return *instance;
}

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string session_script(std::string_view set_script, std::string_view clear_script,
                           std::string_view trusted_host_function,
                           const std::optional<std::string>& token) {
    if (!token) {
        return call_expression(clear_script, {});
    }
    return call_expression(set_script,
                           {std::string(trusted_host_function), to_json_text(Json(*token))});
}

Result<Json> set_tab_session(shell::Shell& shell, std::string id,
                             std::optional<std::string> token) {
    const std::string label = tab_label(id);
    if (!shell.has_web_view(label)) {
        return Error{"no tab " + id};
    }
    shell.evaluate_script(label, session_script(shell.page_script(kSetSessionScript),
                                                shell.page_script(kClearSessionScript),
                                                trusted_host_function(shell), token));
    return Json(nullptr);
}

std::optional<shell::Rgb> parse_overscroll_color(std::string_view text) {
    while (!text.empty() && is_white_space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && is_white_space(text.back())) {
        text.remove_suffix(1);
    }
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

void apply_overscroll_color(shell::Shell& shell, const std::string& label, std::string_view color) {
    if (auto rgb = parse_overscroll_color(color)) {
        shell.set_under_page_color(label, *rgb);
    }
}

void apply_last_overscroll_color(shell::Shell& shell, const std::string& label) {
    std::optional<std::string> color;
    {
        std::lock_guard lock(last_color().mutex);
        color = last_color().color;
    }
    if (color) {
        apply_overscroll_color(shell, label, *color);
    }
}

Result<Json> set_overscroll_color(shell::Shell& shell, std::string chrome, std::string color,
                                  std::vector<std::string> ids) {
    {
        std::lock_guard lock(last_color().mutex);
        last_color().color = color;
    }
    apply_overscroll_color(shell, chrome, color);
    for (const auto& t : ids) {
        apply_overscroll_color(shell, tab_label(t), color);
    }
    return Json(nullptr);
}

}  // namespace vessaro::tabs
