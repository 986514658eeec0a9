/*
 * Fills values into script texts and wraps function expressions into calls. The overloads that
 * take `web_views` fetch the scripts and settings, then leave the text work to those that take
 * plain strings. The trusted-host function is completed first, because the tab content script
 * embeds its text.
 */
#include "tabs/tab_scripts.h"

#include "base/app_info.h"
#include "base/config.h"
#include "base/json.h"

namespace vessaro::tabs {

std::string with_text(std::string text, std::string_view placeholder,
                      std::string_view replacement) {
    // An empty placeholder is found at every position, so the loop below would not end.
    if (placeholder.empty()) {
        return text;
    }
    // The search resumes behind the inserted text, so a placeholder inside the replacement is not
    // expanded again.
    for (size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + replacement.size())) {
        text.replace(at, placeholder.size(), replacement);
    }
    return text;
}

std::string with_string_value(std::string text, std::string_view placeholder,
                              std::string_view value) {
    // The quotes belong to the match because the JSON text brings its own; its escaping keeps a
    // quote in the value from ending the literal.
    const std::string quoted = "\"" + std::string(placeholder) + "\"";
    return with_text(std::move(text), quoted, to_json_text(Json(std::string(value))));
}

std::string tab_content_script(std::string_view script, std::string_view version,
                               std::string_view trusted_location) {
    std::string text = with_string_value(std::string(script), kAppVersionPlaceholder, version);
    // The newline ends a line comment that may close the function text and would otherwise swallow
    // the parenthesis.
    return with_text(std::move(text), kTrustedLocationPlaceholder,
                     "(" + std::string(trusted_location) + "\n)");
}

std::string trusted_host_function(std::string_view script, std::string_view service_domain,
                                  bool trust_loopback) {
    std::string text =
        with_string_value(std::string(script), kServiceDomainPlaceholder, service_domain);
    return with_text(std::move(text), kTrustLoopbackPlaceholder, trust_loopback ? "true" : "false");
}

// Arguments a and b give "(", the function, a newline and ")(a, b)". They are inserted as they
// are, so each must already be JavaScript source.
std::string call_expression(std::string_view function_text, const std::vector<std::string>& args) {
    std::string text = "(";
    text += function_text;
    text += "\n)(";
    for (size_t i = 0; i < args.size(); ++i) {
        text += (i == 0 ? "" : ", ") + args[i];
    }
    text += ")";
    return text;
}

std::string tab_content_script(shell::WebViews& web_views) {
    return tab_content_script(web_views.page_script(kTabContentScript), kVersion,
                              trusted_host_function(web_views));
}

std::string trusted_host_function(shell::WebViews& web_views) {
    return trusted_host_function(web_views.page_script(kTrustedHostScript), config().service_domain,
                                 config().trust_loopback_hosts);
}

}  // namespace vessaro::tabs
