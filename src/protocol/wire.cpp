/*
 * Checks single JSON arguments from chrome pages and converts them to the C++ values that handlers
 * take. `convert_args` looks up a key and hands the matching converter a pointer to the member, or
 * a null pointer when the key is absent; the converter returns a value or an error. The error text
 * is only the end of a sentence, because `convert_args` puts the owner and the key in front of it.
 * The converters share no state, only the helpers for integers and wording.
 */
#include "protocol/wire.h"

#include <cmath>
#include <limits>

namespace vessaro::protocol::wire {

namespace {

// Reads on from the prefix `convert_args` adds, as in `owner: argument "key" is missing`.
constexpr const char* kMissing = "is missing";

// The JSON type of a refused value, for the error text.
std::string kind_of(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a string";
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::binary:
        case Json::value_t::discarded:
            break;
    }
    return "an unknown value";
}

Error refused(const std::string& expected, const Json& value) {
    return Error{"must be " + expected + ", not " + kind_of(value)};
}

// Integers arrive as JSON integers; a number with a fraction (or written with one) is not an
// integer, even when its value happens to be whole.
std::optional<uint64_t> as_unsigned(const Json& value) {
    // Unsigned storage is tested first because `is_number_integer` is also true for it, and
    // reading a value above 2^63 - 1 as `int64_t` would turn it negative.
    if (value.is_number_unsigned()) {
        return value.get<uint64_t>();
    }
    // Signed storage turns up when a `Json` was built from a signed C++ integer; 7 stored that way
    // passes, -1 does not.
    if (value.is_number_integer()) {
        const int64_t number = value.get<int64_t>();
        if (number >= 0) {
            return static_cast<uint64_t>(number);
        }
    }
    return std::nullopt;
}

}  // namespace

Result<Text::Value> Text::from(const Json* value) {
    // A null pointer means the key is absent. A JSON null is a present value, so it goes on to the
    // type check and is refused there.
    if (!value) {
        return Error{kMissing};
    }
    if (!value->is_string()) {
        return refused("a string", *value);
    }
    return value->get<std::string>();
}

Result<OptionalText::Value> OptionalText::from(const Json* value) {
    // Absent and null both become an empty optional, while "" stays a present, empty string.
    if (!value || value->is_null()) {
        return Value{};
    }
    if (!value->is_string()) {
        return refused("a string or null", *value);
    }
    return Value{value->get<std::string>()};
}

Result<Number::Value> Number::from(const Json* value) {
    if (!value) {
        return Error{kMissing};
    }
    // Integers pass too and become doubles, exact up to 2^53.
    if (!value->is_number()) {
        return refused("a number", *value);
    }
    return value->get<double>();
}

Result<Index::Value> Index::from(const Json* value) {
    if (!value) {
        return Error{kMissing};
    }
    const auto number = as_unsigned(*value);
    // The range is tested before the cast below, which would otherwise wrap: 4294967295 passes,
    // while 4294967296 would become 0.
    if (!number || *number > std::numeric_limits<uint32_t>::max()) {
        return Error{"must be a non-negative integer below 2^32"};
    }
    return static_cast<uint32_t>(*number);
}

Result<Count::Value> Count::from(const Json* value) {
    if (!value) {
        return Error{kMissing};
    }
    const auto number = as_unsigned(*value);
    if (!number) {
        return Error{"must be a non-negative integer"};
    }
    return *number;
}

Result<Flag::Value> Flag::from(const Json* value) {
    if (!value) {
        return Error{kMissing};
    }
    if (!value->is_boolean()) {
        return refused("true or false", *value);
    }
    return value->get<bool>();
}

Result<TextList::Value> TextList::from(const Json* value) {
    if (!value) {
        return Error{kMissing};
    }
    if (!value->is_array()) {
        return refused("an array of strings", *value);
    }
    Value texts;
    texts.reserve(value->size());
    for (const Json& item : *value) {
        // One bad item refuses the whole list, so a handler never gets a shortened one; an empty
        // array is valid.
        if (!item.is_string()) {
            return Error{"must be an array of strings; it holds " + kind_of(item)};
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

Result<IdList::Value> IdList::from(const Json* value) {
    if (!value) {
        return Error{kMissing};
    }
    if (!value->is_array()) {
        return refused("an array of non-negative integers", *value);
    }
    Value ids;
    ids.reserve(value->size());
    for (const Json& item : *value) {
        const auto id = as_unsigned(item);
        if (!id) {
            return Error{"must be an array of non-negative integers"};
        }
        // Order and duplicates are kept as sent.
        ids.push_back(*id);
    }
    return ids;
}

Result<Any::Value> Any::from(const Json* value) {
    if (!value) {
        // Only an absent key is refused; a JSON null passes as a value.
        return Error{kMissing};
    }
    return *value;
}

Result<OptionalAny::Value> OptionalAny::from(const Json* value) {
    return value ? *value : Json(nullptr);
}

Result<Bounds::Value> Bounds::from(const Json* value) {
    if (!value) {
        return Error{kMissing};
    }
    constexpr const char* kExpected = "an object {x, y, width, height} or an array of four numbers";
    shell::Rect bounds;
    // The order here has to match `kKeys` and the array form, since one index serves both: [0, 40,
    // 1280, 760] gives x 0, y 40, width 1280 and height 760.
    double* fields[] = {&bounds.x, &bounds.y, &bounds.width, &bounds.height};
    if (value->is_object()) {
        constexpr const char* kKeys[] = {"x", "y", "width", "height"};
        for (size_t i = 0; i < 4; ++i) {
            auto member = value->find(kKeys[i]);
            if (member == value->end() || !member->is_number()) {
                return Error{std::string("must be ") + kExpected + "; \"" + kKeys[i] +
                             "\" is not a number"};
            }
            *fields[i] = member->get<double>();
        }
        return bounds;
    }
    if (value->is_array() && value->size() == 4) {
        for (size_t i = 0; i < 4; ++i) {
            if (!(*value)[i].is_number()) {
                return Error{std::string("must be ") + kExpected};
            }
            *fields[i] = (*value)[i].get<double>();
        }
        return bounds;
    }
    return refused(kExpected, *value);
}

Result<CursorScreen::Value> CursorScreen::from(const Json* value) {
    if (!value || value->is_null()) {
        return Value{};
    }
    constexpr const char* kExpected = "an object {x, y} of finite numbers or null";
    if (!value->is_object()) {
        return refused(kExpected, *value);
    }
    // The `protocol::` is needed: inside this member function plain `CursorScreen` names the wire
    // type, not the struct with the coordinates.
    protocol::CursorScreen cursor;
    for (auto [key, field] : {std::pair{"x", &cursor.x}, std::pair{"y", &cursor.y}}) {
        auto member = value->find(key);
        // The order of the tests matters: the member must exist before it is read, and
        // `get<double>` throws on a string, for example.
        if (member == value->end() || !member->is_number() ||
            !std::isfinite(member->get<double>())) {
            return Error{std::string("must be ") + kExpected + "; \"" + key +
                         "\" is not a finite number"};
        }
        *field = member->get<double>();
    }
    return Value{cursor};
}

Result<CtxMenuItems::Value> CtxMenuItems::from(const Json* value) {
    if (!value) {
        return Error{kMissing};
    }
    if (!value->is_array()) {
        return refused("an array of menu items", *value);
    }
    Value items;
    items.reserve(value->size());
    for (size_t i = 0; i < value->size(); ++i) {
        const Json& entry = (*value)[i];
        // Counted from zero, so a third entry without a label is reported as `item 2: "label" is
        // missing`.
        const std::string where = "item " + std::to_string(i);
        if (!entry.is_object()) {
            return Error{where + " must be an object, not " + kind_of(entry)};
        }
        protocol::CtxMenuItem item;
        // The flags come first because `separator` decides whether the texts below are required.
        // An absent flag keeps its default of false, but a null one is refused.
        for (auto [key, flag] :
             {std::pair{"separator", &item.separator}, std::pair{"checked", &item.checked}}) {
            auto member = entry.find(key);
            if (member == entry.end()) {
                continue;
            }
            if (!member->is_boolean()) {
                return Error{where + ": \"" + key + "\" must be true or false, not " +
                             kind_of(*member)};
            }
            *flag = member->get<bool>();
        }
        // A separator's `id` and `label` are not looked at, so they stay empty and even a wrong
        // type there is no error.
        if (!item.separator) {
            for (auto [key, text] : {std::pair{"id", &item.id}, std::pair{"label", &item.label}}) {
                auto member = entry.find(key);
                if (member == entry.end()) {
                    return Error{where + ": \"" + key + "\" is missing"};
                }
                if (!member->is_string()) {
                    return Error{where + ": \"" + key + "\" must be a string, not " +
                                 kind_of(*member)};
                }
                *text = member->get<std::string>();
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace vessaro::protocol::wire
