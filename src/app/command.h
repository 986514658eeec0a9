#pragma once

// One native command: its name, its argument keys with their wire types in the order they are
// read, the chrome's type of its result, and its handler. `command(...)` builds the entry from
// a typed handler, so the keys, the conversions and the handler's parameters cannot drift
// apart. Handlers live with their subsystems and take the application (the shell) and their
// converted arguments as plain types.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/command_args.h"
#include "shell/shell.h"

namespace vessaro::app {

template <typename Wire>
struct Arg {
    std::string_view key;
};

template <typename Wire>
constexpr Arg<Wire> arg(std::string_view key) {
    return {key};
}

struct ArgInfo {
    std::string_view key;
    std::string_view wire_type;
    std::string_view ts_type;
    bool optional = false;
};

struct CommandSpec {
    std::string_view name;
    std::vector<ArgInfo> args;
    // The chrome's type of the success value.
    std::string_view ts_result;
    // Runs on the async run time instead of the delivery thread; answers when it completes.
    bool is_async = false;
    // Converts the arguments as `run` does and stops there, without calling the handler: the
    // refusal `run` would answer with, or success. Checks arguments with no platform at hand.
    std::function<Result<void>(const Json& args)> convert;
    // Converts the arguments in order and calls the handler; the first refused argument stops
    // it with an error naming the command, the key and the reason.
    std::function<Result<Json>(shell::Shell&, const Json& args)> run;
};

namespace detail {

inline const Json* member(const Json& args, std::string_view key) {
    if (!args.is_object()) {
        return nullptr;
    }
    auto found = args.find(key);
    return found == args.end() ? nullptr : &*found;
}

// Commands without arguments use neither the name, the keys nor the arguments.
template <typename... Wire, size_t... I, typename Handler>
Result<Json> convert_and_call(
    [[maybe_unused]] std::string_view name,
    [[maybe_unused]] const std::array<std::string_view, sizeof...(Wire)>& keys, shell::Shell& shell,
    [[maybe_unused]] const Json& args, Handler handler, std::index_sequence<I...>) {
    std::tuple<std::optional<typename Wire::Value>...> values;
    std::optional<Error> refused;
    // Left to right, stopping at the first argument that is missing or of the wrong type.
    (void)(... && [&] {
        auto converted = Wire::from(member(args, keys[I]));
        if (!converted) {
            refused = Error{std::string(name) + ": argument \"" + std::string(keys[I]) + "\" " +
                            converted.error()};
            return false;
        }
        std::get<I>(values) = std::move(converted.value());
        return true;
    }());
    if (refused) {
        return *refused;
    }
    return handler(shell, std::move(*std::get<I>(values))...);
}

// Only the conversion of convert_and_call, with the same order and the same refusals.
template <typename... Wire, size_t... I>
Result<void> convert_only(
    [[maybe_unused]] std::string_view name,
    [[maybe_unused]] const std::array<std::string_view, sizeof...(Wire)>& keys,
    [[maybe_unused]] const Json& args, std::index_sequence<I...>) {
    std::optional<Error> refused;
    (void)(... && [&] {
        auto converted = Wire::from(member(args, keys[I]));
        if (!converted) {
            refused = Error{std::string(name) + ": argument \"" + std::string(keys[I]) + "\" " +
                            converted.error()};
            return false;
        }
        return true;
    }());
    if (refused) {
        return *refused;
    }
    return {};
}

}  // namespace detail

template <typename... Wire>
CommandSpec command(std::string_view name, std::string_view ts_result,
                    Result<Json> (*handler)(shell::Shell&, typename Wire::Value...),
                    Arg<Wire>... args) {
    CommandSpec spec;
    spec.name = name;
    spec.args = {ArgInfo{args.key, Wire::kName, Wire::kTs, Wire::kOptional}...};
    spec.convert = [name, keys = std::array<std::string_view, sizeof...(Wire)>{args.key...}](
                       const Json& json) {
        return detail::convert_only<Wire...>(name, keys, json, std::index_sequence_for<Wire...>{});
    };
    spec.ts_result = ts_result;
    spec.run = [name, handler, keys = std::array<std::string_view, sizeof...(Wire)>{args.key...}](
                   shell::Shell& shell, const Json& json) {
        return detail::convert_and_call<Wire...>(name, keys, shell, json, handler,
                                                 std::index_sequence_for<Wire...>{});
    };
    return spec;
}

template <typename... Wire>
CommandSpec async_command(std::string_view name, std::string_view ts_result,
                          Result<Json> (*handler)(shell::Shell&, typename Wire::Value...),
                          Arg<Wire>... args) {
    CommandSpec spec = command<Wire...>(name, ts_result, handler, args...);
    spec.is_async = true;
    return spec;
}

// The whole table, in one place.
const std::vector<CommandSpec>& command_table();

// Answers one request: finds the command by exact name, converts its arguments and runs its
// handler (synchronous ones here, the asynchronous one on the async run time).
void dispatch(shell::Shell& shell, shell::CommandRequest request, shell::CommandReply reply);

// The chrome's typed wrappers of the table, as TypeScript source.
std::string command_typings();

}  // namespace vessaro::app
