#pragma once

// The vocabulary of the message tables: the type of every value that crosses the bridge
// between the shell and the chrome (command results, event payloads, service arguments and
// results, record members), declared once in C++ and rendered as TypeScript for the chrome.
// Everything here is constexpr data, so the tables are plain constants.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json.h"

namespace vessaro::protocol {

struct RecordSpec;

// A value's type: a base type, optionally a list of it, optionally or null.
struct Type {
    enum class Kind : uint8_t {
        Null,
        // Any JSON value; the chrome reads it as `unknown`.
        Unknown,
        Text,
        Number,
        Flag,
        // A declared record (an object or a union of string literals).
        Record,
        // One of the application menu's action ids.
        MenuActionId,
    };
    Kind kind = Kind::Null;
    const RecordSpec* record = nullptr;
    bool list = false;
    bool or_null = false;
};

// One member of an object record. An optional member may be absent; when present it has its
// type.
struct FieldSpec {
    std::string_view name;
    Type type;
    bool optional = false;
    // Shown to the chrome's developers above the member.
    std::string_view doc = {};
};

// A record that crosses the bridge: an object with members in order, or, when `literals` is not
// empty, a closed set of strings.
struct RecordSpec {
    std::string_view name;
    std::string_view doc;
    std::span<const FieldSpec> fields = {};
    std::span<const std::string_view> literals = {};

    constexpr bool is_union() const { return !literals.empty(); }
};

// The types, by the names the tables use.
namespace types {

inline constexpr Type null{Type::Kind::Null};
inline constexpr Type unknown{Type::Kind::Unknown};
inline constexpr Type text{Type::Kind::Text};
inline constexpr Type text_or_null{Type::Kind::Text, nullptr, false, true};
inline constexpr Type text_list{Type::Kind::Text, nullptr, true};
inline constexpr Type number{Type::Kind::Number};
inline constexpr Type flag{Type::Kind::Flag};
inline constexpr Type menu_action_id{Type::Kind::MenuActionId};

constexpr Type record(const RecordSpec& spec) {
    return {Type::Kind::Record, &spec};
}
constexpr Type record_or_null(const RecordSpec& spec) {
    return {Type::Kind::Record, &spec, false, true};
}
constexpr Type list_of(const RecordSpec& spec) {
    return {Type::Kind::Record, &spec, true};
}

}  // namespace types

// Command and service results use the same vocabulary: `result::null`,
// `result::list_of(records::kWindowInfo)`.
namespace result = types;

// Members of object records: `field("title", types::text)` is always present,
// `optional_field("title", types::text)` may be absent.
constexpr FieldSpec field(std::string_view name, Type type, std::string_view doc = {}) {
    return {name, type, false, doc};
}
constexpr FieldSpec optional_field(std::string_view name, Type type, std::string_view doc = {}) {
    return {name, type, true, doc};
}

// The chrome's (TypeScript) spelling of a type: "string | null", "WindowInfo[]".
std::string ts_type(const Type& type);

// Whether a JSON value has the declared type: records are objects whose members are all
// declared, with every required member present and each of its type; unions hold one of their
// strings; lists hold their element type. The reason names the path to the first mismatch.
std::optional<std::string> mismatch(const Json& value, const Type& type);

}  // namespace vessaro::protocol
