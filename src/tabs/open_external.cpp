#include "tabs/open_external.h"

#include "base/url.h"

namespace vessaro::tabs {

bool accepts_external_url(std::string_view url) {
    constexpr std::string_view kPrefixes[] = {"mailto:", "tel:", "sms:", "http://", "https://"};
    for (const auto prefix : kPrefixes) {
        if (url.starts_with(prefix)) {
            // The handler gets the URL as an argument: it has to be a URL, not arbitrary text.
            return Url::parse(url).has_value();
        }
    }
    return false;
}

void open_external(shell::AppServices& app, const std::string& url) {
    if (!accepts_external_url(url)) {
        return;
    }
    app.open_uri_externally(Url::parse(url)->href());
}

Result<Json> open_external_command(shell::AppServices& app, std::string url) {
    open_external(app, url);
    return Json(nullptr);
}

}  // namespace vessaro::tabs
