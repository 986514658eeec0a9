#include "page/page_info_scripts.h"

#include "tabs/page_script_text.h"

namespace vessaro::page {

std::string finished_script(shell::Shell& shell) {
    return tabs::call_expression(shell.page_script(kFinishedScript),
                                 {std::string(shell.page_script(kFaviconScript)),
                                  std::string(shell.page_script(kIdentityScript))});
}

std::string poll_script(shell::Shell& shell) {
    return tabs::call_expression(
        shell.page_script(kPollScript),
        {std::string(shell.page_script(kFaviconScript)),
         std::string(shell.page_script(kIdentityScript)), tabs::trusted_host_function(shell)});
}

std::string dismiss_probe_script(shell::Shell& shell) {
    return std::string(shell.page_script(kDismissProbeScript));
}

}  // namespace vessaro::page
