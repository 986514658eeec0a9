/*
 * Spells declared types as TypeScript and finds the first place where a JSON value departs from
 * its type. `mismatch` starts a path with the type's spelling and hands it to `check`, which calls
 * itself for list elements and `check_record` for records, which calls `check` again for each
 * member. The path grows with each step down, and the first problem is returned unchanged to the
 * top. An empty optional means the value matches.
 */
#include "protocol/types.h"

#include <algorithm>

#include "protocol/menu_actions.h"

namespace vessaro::protocol {

namespace {

// Leaves out the list and null parts, which `ts_type` adds. A type of kind Record must have its
// `record` pointer set, as it is followed here without a test.
std::string_view base_ts(const Type& type) {
    switch (type.kind) {
        case Type::Kind::Null:
            return "null";
        case Type::Kind::Unknown:
            return "unknown";
        case Type::Kind::Text:
            return "string";
        case Type::Kind::Number:
            return "number";
        case Type::Kind::Flag:
            return "boolean";
        case Type::Kind::Record:
            return type.record->name;
        case Type::Kind::MenuActionId:
            return "MenuActionId";
    }
    return "unknown";
}

std::string kind_of(const Json& value) {
    if (value.is_null()) {
        return "null";
    }
    if (value.is_boolean()) {
        return "a boolean";
    }
    if (value.is_number()) {
        return "a number";
    }
    if (value.is_string()) {
        return "a string";
    }
    if (value.is_array()) {
        return "an array";
    }
    return "an object";
}

// Returns the optional that `check` returns, so callers can pass it straight on, for example
// "UpdateInfo.version: expected a string, got null".
std::optional<std::string> wrong(const std::string& path, std::string_view expected,
                                 const Json& value) {
    return path + ": expected " + std::string(expected) + ", got " + kind_of(value);
}

// Declared ahead because `check_record` and `check` call each other.
std::optional<std::string> check(const Json& value, const Type& type, const std::string& path);

std::optional<std::string> check_record(const Json& value, const RecordSpec& record,
                                        const std::string& path) {
    if (record.is_union()) {
        if (!value.is_string()) {
            return wrong(path, record.name, value);
        }
        const auto text = value.get<std::string>();
        if (std::find(record.literals.begin(), record.literals.end(), text) ==
            record.literals.end()) {
            return path + ": \"" + text + "\" is not a " + std::string(record.name);
        }
        return std::nullopt;
    }
    if (!value.is_object()) {
        return wrong(path, record.name, value);
    }
    // Undeclared members are looked for before missing ones, so a misspelled key is reported by
    // the name it was sent under. Without this pass a misspelled optional member would go
    // unnoticed.
    for (const auto& member : value.items()) {
        const std::string& key = member.key();
        if (std::none_of(record.fields.begin(), record.fields.end(),
                         [&key](const FieldSpec& field) { return field.name == key; })) {
            return path + ": member \"" + key + "\" is not declared in " + std::string(record.name);
        }
    }
    for (const FieldSpec& field : record.fields) {
        const std::string where = path + "." + std::string(field.name);
        auto member = value.find(field.name);
        if (member == value.end()) {
            // Only absence is excused here; an optional member that is present, even as null, goes
            // on to the type check.
            if (!field.optional) {
                return where + ": missing";
            }
            continue;
        }
        if (auto problem = check(*member, field.type, where)) {
            return problem;
        }
    }
    return std::nullopt;
}

std::optional<std::string> check(const Json& value, const Type& type, const std::string& path) {
    // Comes before the list test, so null is accepted in place of a whole nullable list.
    if (type.kind == Type::Kind::Unknown || (type.or_null && value.is_null())) {
        return std::nullopt;
    }
    if (type.list) {
        if (!value.is_array()) {
            return wrong(path, ts_type(type), value);
        }
        // Drops the list and null flags: with `list` kept, every element would itself have to be
        // an array. Null elements are thus refused, and ["a", null] against `text_list` gives
        // "string[][1]: expected a string, got null".
        const Type item{type.kind, type.record};
        for (size_t i = 0; i < value.size(); ++i) {
            if (auto problem = check(value[i], item, path + "[" + std::to_string(i) + "]")) {
                return problem;
            }
        }
        return std::nullopt;
    }
    switch (type.kind) {
        case Type::Kind::Null:
            return value.is_null() ? std::nullopt : wrong(path, "null", value);
        case Type::Kind::Text:
            return value.is_string() ? std::nullopt : wrong(path, "a string", value);
        case Type::Kind::Number:
            return value.is_number() ? std::nullopt : wrong(path, "a number", value);
        case Type::Kind::Flag:
            return value.is_boolean() ? std::nullopt : wrong(path, "a boolean", value);
        case Type::Kind::MenuActionId:
            if (!value.is_string()) {
                return wrong(path, "a menu action id", value);
            }
            if (!menu_actions::is_menu_action_id(value.get<std::string>())) {
                return path + ": \"" + value.get<std::string>() + "\" is not a menu action id";
            }
            return std::nullopt;
        case Type::Kind::Record:
            return check_record(value, *type.record, path);
        case Type::Kind::Unknown:
            break;
    }
    return std::nullopt;
}

}  // namespace

std::string ts_type(const Type& type) {
    std::string text(base_ts(type));
    if (type.list) {
        text += "[]";
    }
    // Added after "[]", so the null applies to the whole list and not to its elements. Kind Null
    // is skipped to avoid "null | null".
    if (type.or_null && type.kind != Type::Kind::Null) {
        text += " | null";
    }
    return text;
}

std::optional<std::string> mismatch(const Json& value, const Type& type) {
    return check(value, type, ts_type(type));
}

}  // namespace vessaro::protocol
