#pragma once

// One native command: its name, its argument keys with their wire types in the order they are
// read, the declared type of its result, and its handler. `command(...)` builds the entry from
// a typed handler, so the keys, the conversions and the handler's parameters cannot drift
// apart. Handlers live with their subsystems and take their context (the narrowest part of the
// browser they need: a platform capability, the platform, or their subsystem's object) and
// their converted arguments as plain types.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/browser.h"
#include "protocol/types.h"
#include "protocol/wire.h"
#include "shell/shell.h"

namespace vessaro::app {

using protocol::Arg;
using protocol::arg;
using protocol::ArgInfo;
// Commands name their wire types `wire::Text`, `wire::Bounds` and so on.
namespace wire = protocol::wire;

struct CommandSpec {
    std::string_view name;
    std::vector<ArgInfo> args;
    // The type of the success value, as declared with the message tables.
    protocol::Type result;
    // Runs on the async run time instead of the delivery thread; answers when it completes.
    bool is_async = false;
    // Converts the arguments as `run` does and stops there, without calling the handler: the
    // refusal `run` would answer with, or success. Checks arguments with no platform at hand.
    std::function<Result<void>(const Json& args)> convert;
    // Converts the arguments in order and calls the handler; the first refused argument stops
    // it with an error naming the command, the key and the reason.
    std::function<Result<Json>(Browser&, const Json& args)> run;
};

template <typename Context, typename... Wire>
CommandSpec command(std::string_view name, protocol::Type result,
                    Result<Json> (*handler)(Context&, typename Wire::Value...), Arg<Wire>... args) {
    const std::array<std::string_view, sizeof...(Wire)> keys{args.key...};
    CommandSpec spec;
    spec.name = name;
    spec.args = {ArgInfo{args.key, Wire::kName, Wire::kTs, Wire::kOptional}...};
    spec.result = result;
    spec.convert = [name, keys](const Json& json) -> Result<void> {
        auto values = protocol::wire::convert_args<Wire...>(name, keys, json);
        if (!values) {
            return Error{values.error()};
        }
        return {};
    };
    spec.run = [name, keys, handler](Browser& browser, const Json& json) -> Result<Json> {
        auto values = protocol::wire::convert_args<Wire...>(name, keys, json);
        if (!values) {
            return Error{values.error()};
        }
        return std::apply(
            [&](auto&&... value) { return handler(browser.part<Context>(), std::move(value)...); },
            std::move(values.value()));
    };
    return spec;
}

template <typename Context, typename... Wire>
CommandSpec async_command(std::string_view name, protocol::Type result,
                          Result<Json> (*handler)(Context&, typename Wire::Value...),
                          Arg<Wire>... args) {
    CommandSpec spec = command<Context, Wire...>(name, result, handler, args...);
    spec.is_async = true;
    return spec;
}

// The whole table, in one place.
const std::vector<CommandSpec>& command_table();

// Answers one request: finds the command by exact name, converts its arguments and runs its
// handler (synchronous ones here, the asynchronous one on the async run time).
void dispatch(Browser& browser, shell::CommandRequest request, shell::CommandReply reply);

// The chrome's typed wrappers of the table, as TypeScript source.
std::string command_typings();

}  // namespace vessaro::app
