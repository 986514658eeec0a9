/*
 * Builds the script texts that page observation evaluates. The texts are looked up by name in the
 * web views' page scripts, and all but the dismiss probe are wrapped in a call expression that
 * passes shared functions as arguments.
 */
#include "page/page_info_scripts.h"

#include "tabs/tab_scripts.h"

namespace vessaro::page {

std::string finished_script(shell::WebViews& web_views) {
    return tabs::call_expression(web_views.page_script(kFinishedScript),
                                 {std::string(web_views.page_script(kFaviconScript))});
}

std::string poll_script(shell::WebViews& web_views) {
    return tabs::call_expression(web_views.page_script(kPollScript),
                                 {std::string(web_views.page_script(kFaviconScript))});
}

std::string identity_read_script(shell::WebViews& web_views) {
    // The arguments are positional: the identity script first, then the trusted-host function.
    return tabs::call_expression(web_views.page_script(kIdentityReadScript),
                                 {std::string(web_views.page_script(kIdentityScript)),
                                  tabs::trusted_host_function(web_views)});
}

std::string dismiss_probe_script(shell::WebViews& web_views) {
    return std::string(web_views.page_script(kDismissProbeScript));
}

}  // namespace vessaro::page
