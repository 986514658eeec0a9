#pragma once

// The wire types of arguments from chrome pages (native commands and shell services): how each
// JSON value is checked and converted before a handler sees it. A converter gets the member (or
// nothing when the key is absent) and returns the value or the reason it was refused.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/geometry.h"

namespace vessaro::protocol {

// The pointer as the chrome saw it at the end of a tab drag, in logical screen pixels.
struct CursorScreen {
    double x = 0;
    double y = 0;
};

// One entry of a context menu as the chrome sends it. A separator ignores `id` and `label`.
struct CtxMenuItem {
    std::string id;
    std::string label;
    bool separator = false;
    bool checked = false;
};

// An argument of a command or a service: its key, typed by its wire type.
template <typename Wire>
struct Arg {
    std::string_view key;
};

template <typename Wire>
constexpr Arg<Wire> arg(std::string_view key) {
    return {key};
}

// One argument as the schema lists it and the chrome sees it.
struct ArgInfo {
    std::string_view key;
    std::string_view wire_type;
    std::string_view ts_type;
    bool optional = false;
};

namespace wire {

// Each wire type names itself in the command schema and gives the chrome's type for it.
struct Text {
    using Value = std::string;
    static constexpr std::string_view kName = "text";
    static constexpr std::string_view kTs = "string";
    static constexpr bool kOptional = false;
    static Result<Value> from(const Json* value);
};

struct OptionalText {
    using Value = std::optional<std::string>;
    static constexpr std::string_view kName = "optional text";
    static constexpr std::string_view kTs = "string | null";
    static constexpr bool kOptional = true;
    static Result<Value> from(const Json* value);
};

struct Number {
    using Value = double;
    static constexpr std::string_view kName = "number";
    static constexpr std::string_view kTs = "number";
    static constexpr bool kOptional = false;
    static Result<Value> from(const Json* value);
};

// A non-negative integer below 2^32.
struct Index {
    using Value = uint32_t;
    static constexpr std::string_view kName = "index";
    static constexpr std::string_view kTs = "number";
    static constexpr bool kOptional = false;
    static Result<Value> from(const Json* value);
};

// A non-negative integer.
struct Count {
    using Value = uint64_t;
    static constexpr std::string_view kName = "count";
    static constexpr std::string_view kTs = "number";
    static constexpr bool kOptional = false;
    static Result<Value> from(const Json* value);
};

struct Flag {
    using Value = bool;
    static constexpr std::string_view kName = "flag";
    static constexpr std::string_view kTs = "boolean";
    static constexpr bool kOptional = false;
    static Result<Value> from(const Json* value);
};

struct TextList {
    using Value = std::vector<std::string>;
    static constexpr std::string_view kName = "text list";
    static constexpr std::string_view kTs = "string[]";
    static constexpr bool kOptional = false;
    static Result<Value> from(const Json* value);
};

// Non-negative 64-bit integers.
struct IdList {
    using Value = std::vector<uint64_t>;
    static constexpr std::string_view kName = "id list";
    static constexpr std::string_view kTs = "number[]";
    static constexpr bool kOptional = false;
    static Result<Value> from(const Json* value);
};

struct Any {
    using Value = Json;
    static constexpr std::string_view kName = "any";
    static constexpr std::string_view kTs = "unknown";
    static constexpr bool kOptional = false;
    static Result<Value> from(const Json* value);
};

// Any value; null when the key is absent.
struct OptionalAny {
    using Value = Json;
    static constexpr std::string_view kName = "optional any";
    static constexpr std::string_view kTs = "unknown";
    static constexpr bool kOptional = true;
    static Result<Value> from(const Json* value);
};

// The content area of a window, where the active tab's web view sits, in logical pixels:
// {x, y, width, height}, or the same four numbers as an array.
struct Bounds {
    using Value = shell::Rect;
    static constexpr std::string_view kName = "ContentBounds";
    static constexpr std::string_view kTs = "ContentBounds";
    static constexpr bool kOptional = false;
    static Result<Value> from(const Json* value);
};

// Where the pointer was, in logical screen pixels, as the chrome saw it: {x, y} with finite
// numbers, or null (also when the key is absent).
struct CursorScreen {
    using Value = std::optional<protocol::CursorScreen>;
    static constexpr std::string_view kName = "CursorScreen";
    static constexpr std::string_view kTs = "CursorScreen | null";
    static constexpr bool kOptional = true;
    static Result<Value> from(const Json* value);
};

// The entries of a context menu: objects with string `id` and `label` (a separator needs
// neither) and optional booleans `separator` and `checked`; other members are ignored.
struct CtxMenuItems {
    using Value = std::vector<protocol::CtxMenuItem>;
    static constexpr std::string_view kName = "CtxMenuItem list";
    static constexpr std::string_view kTs = "CtxMenuItem[]";
    static constexpr bool kOptional = false;
    static Result<Value> from(const Json* value);
};

// Converts the arguments `keys` name, in order, each by its wire type. The first one that is
// missing or refused stops the conversion with an error naming `owner` (the command or the
// service), the key and the reason.
template <typename... Wire>
Result<std::tuple<typename Wire::Value...>> convert_args(
    std::string_view owner, const std::array<std::string_view, sizeof...(Wire)>& keys,
    const Json& args) {
    std::tuple<typename Wire::Value...> values;
    std::optional<Error> refused;
    [&]<size_t... I>(std::index_sequence<I...>) {
        // Left to right, stopping at the first refusal.
        (void)(... && [&] {
            const Json* member = nullptr;
            if (args.is_object()) {
                if (auto found = args.find(keys[I]); found != args.end()) {
                    member = &*found;
                }
            }
            auto converted = Wire::from(member);
            if (!converted) {
                refused = Error{std::string(owner) + ": argument \"" + std::string(keys[I]) +
                                "\" " + converted.error()};
                return false;
            }
            std::get<I>(values) = std::move(converted.value());
            return true;
        }());
    }
    (std::index_sequence_for<Wire...>{});
    if (refused) {
        return *refused;
    }
    return values;
}

}  // namespace wire

}  // namespace vessaro::protocol
