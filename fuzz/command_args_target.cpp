// Fuzzes the conversion of native command arguments: what a chrome page sends is converted by
// the command it names before any handler sees it. One input picks a command of the table and
// supplies its arguments:
//
//   SELECTOR '\n' PAYLOAD
//
// The selector is a command's name, or any other bytes, whose sum picks a command by its place
// in the table. The payload is read twice. As JSON text, it is converted as the whole argument
// object, laid member by member over arguments of the right shape (every key present with a
// valid value of its wire type), and handed to every wire type's converter on its own. As
// bytes, it mutates the arguments of the right shape: byte i keeps argument i, removes it or
// replaces it with one of a set of hostile values.
//
// Only the conversions run, never a handler, so no platform is needed. Checked: arguments of
// the right shape always convert; a refusal is exactly the one of the first argument whose wire
// type refuses its value, naming the command and the key; a converted pointer position is
// finite and decides a tab drop onto one of the windows offered; converted menu items make a
// native menu of as many entries, each from its item.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command.h"
#include "fuzz_targets.h"
#include "windows/tab_drop.h"
#include "windows/tab_menu.h"

namespace vessaro::fuzz {

namespace {

using app::ArgInfo;
using app::CommandSpec;
namespace wire = app::wire;

constexpr size_t kMaxDepth = 128;

std::string shown(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace).substr(0, 2000);
}

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

// A wire type as this target knows it: its converter reduced to the reason it refuses a value,
// and a value of the right shape.
struct WireType {
    std::string_view name;
    std::optional<std::string> (*refusal)(const Json* value);
    Json (*valid)();
};

template <typename Wire>
std::optional<std::string> refusal_of(const Json* value) {
    auto converted = Wire::from(value);
    if (!converted) {
        return converted.error();
    }
    return std::nullopt;
}

const std::vector<WireType>& wire_types() {
    static const std::vector<WireType> types = {
        {wire::Text::kName, refusal_of<wire::Text>, [] { return Json("tab-1"); }},
        {wire::OptionalText::kName, refusal_of<wire::OptionalText>, [] { return Json("Title"); }},
        {wire::Number::kName, refusal_of<wire::Number>, [] { return Json(12.5); }},
        {wire::Index::kName, refusal_of<wire::Index>, [] { return Json(3); }},
        {wire::Count::kName, refusal_of<wire::Count>, [] { return Json(10); }},
        {wire::Flag::kName, refusal_of<wire::Flag>, [] { return Json(true); }},
        {wire::TextList::kName, refusal_of<wire::TextList>,
         [] {
             return Json::array({Json("a"), Json("b")});
         }},
        {wire::IdList::kName, refusal_of<wire::IdList>,
         [] {
             return Json::array({1, 2});
         }},
        {wire::Any::kName, refusal_of<wire::Any>,
         [] {
             return Json::object({{"query", Json::array({1})}});
         }},
        {wire::OptionalAny::kName, refusal_of<wire::OptionalAny>, [] { return Json(nullptr); }},
        {wire::Bounds::kName, refusal_of<wire::Bounds>,
         [] {
             return Json::object({{"x", 0}, {"y", 80}, {"width", 800}, {"height", 600}});
         }},
        {wire::CursorScreen::kName, refusal_of<wire::CursorScreen>,
         [] {
             return Json::object({{"x", 100.5}, {"y", 20}});
         }},
        {wire::CtxMenuItems::kName, refusal_of<wire::CtxMenuItems>,
         [] {
             return Json::array(
                 {Json::object({{"id", "pin"}, {"label", "Pin tab"}}),
                  Json::object({{"separator", true}}),
                  Json::object({{"id", "mute"}, {"label", "Mute"}, {"checked", true}})});
         }},
    };
    return types;
}

const WireType& wire_type(std::string_view name) {
    for (const WireType& type : wire_types()) {
        if (type.name == name) {
            return type;
        }
    }
    fail("a wire type of the command table is unknown to the fuzz target", std::string(name));
}

// Values a page may send in place of any argument.
const std::vector<Json>& hostile_values() {
    static const std::vector<Json> values = [] {
        const double infinity = std::numeric_limits<double>::infinity();
        std::vector<Json> list = {
            Json(nullptr),
            Json(false),
            Json(0),
            Json(-1),
            Json(1.5),
            Json(-0.0),
            Json(4294967295u),
            Json(4294967296u),
            Json(std::numeric_limits<uint64_t>::max()),
            Json(std::numeric_limits<int64_t>::min()),
            Json(1e308),
            Json(infinity),
            Json(-infinity),
            Json(std::nan("")),
            Json(""),
            Json(std::string("a\0b", 3)),
            Json(std::string(70'000, 'x')),
            Json::array(),
            Json::array({1}),
            Json::array({Json("a")}),
            Json::array({0, 0, 10, 10}),
            Json::array({0, 0, 10, Json("10")}),
            Json::array({Json(nullptr)}),
            Json::object(),
            Json::object({{"x", 1}, {"y", 2}}),
            Json::object({{"x", infinity}, {"y", 0}}),
            Json::object({{"x", Json("1")}, {"y", 2}}),
            Json::object({{"x", -1e308}, {"y", 1e308}}),
            Json::object({{"x", 0}, {"y", 0}, {"width", 1}, {"height", Json(nullptr)}}),
            Json::array({Json::object({{"separator", true}})}),
            Json::array({Json::object({{"id", 1}, {"label", "A"}})}),
            Json::array({Json::object({{"id", "a"}})}),
            Json::array({Json::object({{"separator", Json("yes")}})}),
            Json::array({Json::object({{"id", "a"}, {"label", "A"}, {"checked", 1}})}),
            Json::array({Json::array()}),
        };
        return list;
    }();
    return values;
}

// The refusal the command must answer `args` with: that of the first argument whose wire type
// refuses its value, or nothing.
std::optional<std::string> expected_refusal(const CommandSpec& spec, const Json& args) {
    for (const ArgInfo& info : spec.args) {
        const Json* value = nullptr;
        if (args.is_object()) {
            auto found = args.find(std::string(info.key));
            value = found == args.end() ? nullptr : &*found;
        }
        if (auto reason = wire_type(info.wire_type).refusal(value)) {
            return std::string(spec.name) + ": argument \"" + std::string(info.key) + "\" " +
                   *reason;
        }
    }
    return std::nullopt;
}

void check_conversion(const CommandSpec& spec, const Json& args) {
    const Result<void> converted = spec.convert(args);
    const std::optional<std::string> expected = expected_refusal(spec, args);
    if (converted.ok() != !expected || (expected && converted.error() != *expected)) {
        fail("the command's conversion differs from its wire types'",
             std::string(spec.name) + " with " + shown(args) +
                 "\nconverted: " + (converted ? std::string("ok") : converted.error()) +
                 "\nexpected: " + expected.value_or("ok"));
    }
}

Json shaped_args(const CommandSpec& spec) {
    Json args = Json::object();
    for (const ArgInfo& info : spec.args) {
        args[std::string(info.key)] = wire_type(info.wire_type).valid();
    }
    return args;
}

// A pointer position the chrome sent decides a drop among windows of both scales, one of them
// the source and one without a known position.
void check_cursor(const Json& value) {
    const auto cursor = wire::CursorScreen::from(&value);
    if (!cursor || !*cursor) {
        return;
    }
    if (!std::isfinite((*cursor)->x) || !std::isfinite((*cursor)->y)) {
        fail("a converted pointer position is not finite", shown(value));
    }
    windows::DropQuery query;
    query.source_label = "win-1";
    query.source_scale = 2;
    query.cursor_screen = **cursor;
    query.windows = {
        {"win-1", shell::Point{0, 0}, shell::Size{800, 600}, 2.0},
        {"main", shell::Point{0, 0}, shell::Size{1600, 1200}, 2.0},
        {"win-2", shell::Point{1600, 0}, shell::Size{800, 600}, std::nullopt},
        {"win-3", std::nullopt, shell::Size{800, 600}, 1.0},
    };
    std::vector<std::string> log;
    const auto target = windows::decide_tab_drop(query, log);
    if (log.empty()) {
        fail("a tab drop was decided without a word in the log", shown(value));
    }
    if (target && target->target_label != "main" && target->target_label != "win-2") {
        fail("a tab drop landed on the source or on a window without a position",
             shown(value) + " -> " + target->target_label);
    }
}

void check_menu(const Json& value) {
    const auto items = wire::CtxMenuItems::from(&value);
    if (!items) {
        return;
    }
    const auto menu = windows::native_tab_menu(*items);
    if (menu.size() != items->size()) {
        fail("the native menu has another number of entries than the items", shown(value));
    }
    for (size_t i = 0; i < menu.size(); ++i) {
        const windows::CtxMenuItem& item = (*items)[i];
        const shell::ContextMenuItem& entry = menu[i];
        const bool matches =
            item.separator
                ? entry.kind == shell::ContextMenuItem::Kind::Separator
                : entry.id == std::string(windows::kTabMenuIdPrefix) + item.id &&
                      entry.title == item.label && entry.checked == item.checked &&
                      (entry.kind == shell::ContextMenuItem::Kind::Check) == item.checked;
        if (!matches) {
            fail("a native menu entry does not match its item",
                 shown(value) + " at " + std::to_string(i));
        }
    }
}

// Every wire type on its own, and what the pointer position and the menu items lead to.
void check_wire_values(const Json& value) {
    for (const WireType& type : wire_types()) {
        (void)type.refusal(&value);
    }
    check_cursor(value);
    check_menu(value);
}

const CommandSpec& pick_command(std::string_view selector) {
    const std::vector<CommandSpec>& table = app::command_table();
    for (const CommandSpec& spec : table) {
        if (spec.name == selector) {
            return spec;
        }
    }
    size_t sum = 0;
    for (const char c : selector) {
        sum += static_cast<unsigned char>(c);
    }
    return table[sum % table.size()];
}

}  // namespace

int command_args_one_input(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.find('\n');
    const std::string_view selector = input.substr(0, newline);
    const std::string_view payload =
        newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    const CommandSpec& spec = pick_command(selector);

    const Json shaped = shaped_args(spec);
    if (const Result<void> converted = spec.convert(shaped); !converted) {
        fail("arguments of the right shape are refused", converted.error());
    }

    if (const std::optional<Json> parsed = parse_json(payload, kMaxDepth)) {
        check_conversion(spec, *parsed);
        if (parsed->is_object()) {
            Json laid = shaped;
            for (const auto& [key, value] : parsed->items()) {
                laid[key] = value;
            }
            check_conversion(spec, laid);
        }
        check_wire_values(*parsed);
        if (parsed->is_structured()) {
            for (const Json& child : *parsed) {
                check_wire_values(child);
            }
        }
    }

    const std::vector<Json>& hostile = hostile_values();
    Json mutated = shaped;
    for (size_t i = 0; i < spec.args.size() && i < payload.size(); ++i) {
        const std::string key(spec.args[i].key);
        const size_t choice = static_cast<unsigned char>(payload[i]) % (hostile.size() + 2);
        if (choice == 1) {
            mutated.erase(key);
        } else if (choice >= 2) {
            mutated[key] = hostile[choice - 2];
        }
    }
    check_conversion(spec, mutated);
    return 0;
}

}  // namespace vessaro::fuzz
