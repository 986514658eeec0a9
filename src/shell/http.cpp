/*
 * Folds URL schemes to lower case for comparison and decides from the old and the new scheme alone
 * whether a redirect may be followed.
 */
#include "shell/http.h"

namespace vessaro::shell {

namespace {

bool same_scheme(std::string_view scheme, std::string_view lower_case_name) {
    if (scheme.size() != lower_case_name.size()) {
        return false;
    }
    for (size_t i = 0; i < scheme.size(); ++i) {
        const char c = scheme[i];
        // Only A to Z are folded, so "HTTPS" matches "https"; lower_case_name is compared as it
        // stands and must already be lower case.
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != lower_case_name[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

Result<void> check_redirect(std::string_view from_scheme, std::string_view to_scheme) {
    const bool to_https = same_scheme(to_scheme, "https");
    if (!to_https && !same_scheme(to_scheme, "http")) {
        return Error{"a redirect to something other than an http or https URL"};
    }
    if (same_scheme(from_scheme, "https") && !to_https) {
        return Error{"a redirect from https to http"};
    }
    return {};
}

}  // namespace vessaro::shell
