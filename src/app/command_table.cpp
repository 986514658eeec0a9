// The native command table: every command the chrome can call, declared once. Each line gives
// the name, the chrome's type of the result, the handler and the argument keys with their
// wire types in the order they are read. A command is listed here once its handler exists.

#include "app/app_commands.h"
#include "app/command.h"
#include "page/page_dismiss.h"
#include "tabs/open_external.h"
#include "tabs/page_commands.h"
#include "tabs/preconnect.h"
#include "tabs/tab_commands.h"
#include "tabs/tab_settings.h"

namespace vessaro::app {

const std::vector<CommandSpec>& command_table() {
    using namespace wire;
    namespace app = commands;
    static const std::vector<CommandSpec> table = {
        // Windows and tabs.
        command("create_tab", "null", tabs::create_tab, arg<Text>("chrome"), arg<Text>("id"), arg<Text>("url"), arg<Bounds>("bounds"), arg<Flag>("incognito")),
        command("navigate_tab", "null", tabs::navigate_tab, arg<Text>("id"), arg<Text>("url")),
        command("go_back", "null", tabs::go_back, arg<Text>("id")),
        command("go_forward", "null", tabs::go_forward, arg<Text>("id")),
        command("reload_tab", "null", tabs::reload_tab, arg<Text>("id"), arg<Flag>("hard")),
        command("open_devtools", "null", tabs::open_devtools, arg<Text>("id")),
        command("show_tab", "null", tabs::show_tab, arg<Text>("id"), arg<TextList>("ids"), arg<Bounds>("bounds")),
        command("set_content_bounds", "null", tabs::set_content_bounds, arg<Text>("activeId"), arg<Bounds>("bounds")),
        command("close_tab", "null", tabs::close_tab, arg<Text>("id")),
        command("arm_page_dismiss", "null", page::arm_page_dismiss, arg<Text>("id")),
        command("disarm_page_dismiss", "null", page::disarm_page_dismiss),
        // Page commands and per-tab settings.
        command("find_in_tab", "null", tabs::find_in_tab, arg<Text>("tabId"), arg<Text>("query"), arg<Flag>("forward"), arg<Flag>("matchCase")),
        command("print_tab", "null", tabs::print_tab, arg<Text>("tabId")),
        command("open_external", "null", tabs::open_external_command, arg<Text>("url")),
        command("set_tab_session", "null", tabs::set_tab_session, arg<Text>("id"), arg<OptionalText>("token")),
        command("preconnect", "null", tabs::preconnect, arg<Text>("url")),
        command("set_overscroll_color", "null", tabs::set_overscroll_color, arg<Text>("chrome"), arg<Text>("color"), arg<TextList>("ids")),
        // Journal and store.
        command("telemetry_record", "null", app::telemetry_record, arg<Text>("kind"), arg<Any>("data")),
        command("telemetry_peek", "string[]", app::telemetry_peek, arg<Count>("limit")),
        command("telemetry_ack", "null", app::telemetry_ack, arg<IdList>("ids")),
        command("store_get", "string | null", app::store_get, arg<Text>("key")),
        command("store_set", "null", app::store_set, arg<Text>("key"), arg<Text>("value")),
    };
    return table;
}

}  // namespace vessaro::app
