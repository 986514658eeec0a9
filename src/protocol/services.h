#pragma once

// The shell's own services, which chrome web views call beside the native commands: window
// operations, the application's identity, the updater and the process. Each is declared once
// here, with its argument keys and their wire types in the order they are read and the type of
// its result; the shell implements them through `service_table` (service_table.h), and the
// chrome's GeneratedServices interface is written from `kServiceTable`.

#include <array>
#include <span>
#include <string_view>

#include "protocol/records.h"
#include "protocol/types.h"
#include "protocol/wire.h"

namespace vessaro::protocol {

// A declared service; its type carries the wire types of its arguments, so that the shell's
// implementation receives them converted.
template <typename... Wire>
struct Service {
    std::string_view name;
    std::array<ArgInfo, sizeof...(Wire)> args;
    Type result;
};

template <typename... Wire>
constexpr Service<Wire...> service(std::string_view name, Type result, Arg<Wire>... args) {
    return {name, {ArgInfo{args.key, Wire::kName, Wire::kTs, Wire::kOptional}...}, result};
}

// A declared service without its argument types, for listing.
struct ServiceInfo {
    std::string_view name;
    std::span<const ArgInfo> args;
    Type result;
};

template <typename... Wire>
constexpr ServiceInfo info(const Service<Wire...>& spec) {
    return {spec.name, spec.args, spec.result};
}

namespace services {

using wire::Text;

// clang-format off
inline constexpr auto kWindowSetTitle = service("window.set_title", result::null, arg<Text>("title"));
inline constexpr auto kWindowClose = service("window.close", result::null);
inline constexpr auto kWindowMinimize = service("window.minimize", result::null);
inline constexpr auto kWindowToggleMaximize = service("window.toggle_maximize", result::null);
inline constexpr auto kWindowStartDrag = service("window.start_drag", result::null);
inline constexpr auto kAppInfo = service("app.info", result::record(records::kAppInfo));
// The name of the desktop's default handler for a URL scheme ("mailto", "sms"), or null when
// the desktop has none.
inline constexpr auto kAppDefaultHandler = service("app.default_handler", result::text_or_null, arg<Text>("scheme"));
// Puts text on the desktop's clipboard, owned by the application so that it stays pasteable
// after the web view that asked is gone.
inline constexpr auto kAppCopyText = service("app.copy_text", result::null, arg<Text>("text"));
// The available update, or null when there is none.
inline constexpr auto kUpdaterCheck = service("updater.check", result::record_or_null(records::kUpdateInfo));
inline constexpr auto kUpdaterDownloadAndInstall = service("updater.download_and_install", result::null);
inline constexpr auto kProcessExit = service("process.exit", result::null);
inline constexpr auto kProcessRelaunch = service("process.relaunch", result::null);
// clang-format on

}  // namespace services

// Every declared service, in the order of the generated interface and of the shell's
// implementations.
inline constexpr std::array kServiceTable = {
    info(services::kWindowSetTitle),    info(services::kWindowClose),
    info(services::kWindowMinimize),    info(services::kWindowToggleMaximize),
    info(services::kWindowStartDrag),   info(services::kAppInfo),
    info(services::kAppDefaultHandler), info(services::kAppCopyText),
    info(services::kUpdaterCheck),      info(services::kUpdaterDownloadAndInstall),
    info(services::kProcessExit),       info(services::kProcessRelaunch),
};

// Whether `names` are the declared services' names, each once, in the table's order.
constexpr bool names_every_service(std::span<const std::string_view> names) {
    if (names.size() != kServiceTable.size()) {
        return false;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] != kServiceTable[i].name) {
            return false;
        }
    }
    return true;
}

}  // namespace vessaro::protocol
