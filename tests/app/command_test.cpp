/*
 * Tests how JSON arguments become typed handler parameters, how bad ones are refused and how a
 * command name is dispatched. Two echo commands do most of the work: their handlers return what
 * they received, so a test can compare the converted values with the JSON it passed in. They are
 * run directly through their CommandSpec, with a Browser built on a FakeShell, and not through the
 * command table. The last two tests turn to the table itself and to dispatch.
 */
#include "app/command.h"

#include <gtest/gtest.h>

#include "support/fake_shell.h"
#include "windows/tab_drop.h"
#include "windows/tab_menu.h"

namespace vessaro::app {
namespace {

using test::FakeShell;

// A command with one argument of each wire type; its handler echoes what it received.
Result<Json> echo_all(shell::Shell&, std::string text, std::optional<std::string> maybe,
                      double number, uint32_t index, uint64_t count, bool flag,
                      std::vector<std::string> texts, std::vector<uint64_t> ids, Json any,
                      Json maybe_any, shell::Rect bounds) {
    // The bounds come back as four numbers in an array whichever form they were sent in, so both
    // forms can be checked the same way.
    return Json{{"text", text},
                {"maybe", maybe ? Json(*maybe) : Json(nullptr)},
                {"number", number},
                {"index", index},
                {"count", count},
                {"flag", flag},
                {"texts", texts},
                {"ids", ids},
                {"any", any},
                {"maybeAny", maybe_any},
                {"bounds", {bounds.x, bounds.y, bounds.width, bounds.height}}};
}

const CommandSpec& echo_command() {
    // Built on the first call and then shared by the tests. The entries stand in the order of the
    // handler's parameters after the shell, which is also the order in which bad arguments are
    // reported.
    static const CommandSpec spec =
        command("echo_all", protocol::result::unknown, echo_all, arg<wire::Text>("text"),
                arg<wire::OptionalText>("maybe"), arg<wire::Number>("number"),
                arg<wire::Index>("index"), arg<wire::Count>("count"), arg<wire::Flag>("flag"),
                arg<wire::TextList>("texts"), arg<wire::IdList>("ids"), arg<wire::Any>("any"),
                arg<wire::OptionalAny>("maybeAny"), arg<wire::Bounds>("bounds"));
    return spec;
}

// A set of arguments that passes, which each test changes in its own copy. The index and the
// second id are the largest 32-bit and 64-bit unsigned values, so a conversion through a signed
// type or a double would show. Braces matter here: a list of pairs that start with a string, as in
// "any", makes an object, while a plain list, as in "texts", makes an array.
Json valid_args() {
    return Json{{"text", "t"},
                {"maybe", "m"},
                {"number", 1.5},
                {"index", 4294967295u},
                {"count", 7},
                {"flag", false},
                {"texts", {"a", "b"}},
                {"ids", {0, 18446744073709551615u}},
                {"any", {{"k", 1}}},
                {"maybeAny", 2},
                {"bounds", {{"x", 1}, {"y", 2}, {"width", 3}, {"height", 4}}}};
}

TEST(CommandArguments, ConvertEveryWireTypeAndIgnoreUnlistedKeys) {
    FakeShell fake;
    Browser browser{fake.platform};
    Json args = valid_args();
    // A key that the command does not list must neither cause a refusal nor reach the handler.
    args["unlisted"] = "ignored";
    auto result = echo_command().run(browser, args);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["index"], 4294967295u);
    EXPECT_EQ((*result)["ids"][1], 18446744073709551615u);
    // Json compares numbers by value, so it does not matter whether an element is held as an
    // integer or as floating point.
    EXPECT_EQ((*result)["bounds"], Json({1, 2, 3, 4}));
}

TEST(CommandArguments, AcceptAbsentOrNullOptionalsAndBoundsAsAnArray) {
    FakeShell fake;
    Browser browser{fake.platform};
    Json args = valid_args();
    // One optional is absent and the other null; the second run below swaps them, so both kinds
    // meet both conditions.
    args.erase("maybe");
    args["maybeAny"] = nullptr;
    // The fraction in the width shows that bounds are not cut down to whole numbers.
    args["bounds"] = {10, 20, 30.5, 40};
    auto result = echo_command().run(browser, args);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["maybe"], nullptr);
    EXPECT_EQ((*result)["bounds"], Json({10, 20, 30.5, 40}));

    args["maybe"] = nullptr;
    args.erase("maybeAny");
    result = echo_command().run(browser, args);
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["maybeAny"], nullptr);
}

TEST(CommandArguments, RefuseTheFirstBadArgumentNamingCommandKeyAndReason) {
    struct Case {
        const char* key;
        Json value;  // A discarded value removes the key.
        const char* error;
    };
    // Several cases sit right at a limit. 4294967296 is one more than the largest index, and 2.0
    // is refused as a count because it is held as floating point, although its value is whole. A
    // null "text" is a wrong type, while a removed one is missing. Lists are refused for a single
    // bad element, and an incomplete bounds object is refused with the name of the member at
    // fault.
    const Case cases[] = {
        {"text", 5, "echo_all: argument \"text\" must be a string, not a number"},
        {"text", nullptr, "echo_all: argument \"text\" must be a string, not null"},
        {"text", Json(Json::value_t::discarded), "echo_all: argument \"text\" is missing"},
        {"maybe", true, "echo_all: argument \"maybe\" must be a string or null, not a boolean"},
        {"number", "1", "echo_all: argument \"number\" must be a number, not a string"},
        {"index", 4294967296u,
         "echo_all: argument \"index\" must be a non-negative integer below 2^32"},
        {"index", -1, "echo_all: argument \"index\" must be a non-negative integer below 2^32"},
        {"index", 1.5, "echo_all: argument \"index\" must be a non-negative integer below 2^32"},
        {"count", 2.0, "echo_all: argument \"count\" must be a non-negative integer"},
        {"flag", 1, "echo_all: argument \"flag\" must be true or false, not a number"},
        {"texts",
         {"a", 1},
         "echo_all: argument \"texts\" must be an array of strings; it holds a number"},
        {"ids", {1, 2.5}, "echo_all: argument \"ids\" must be an array of non-negative integers"},
        {"ids", {-3}, "echo_all: argument \"ids\" must be an array of non-negative integers"},
        {"any", Json(Json::value_t::discarded), "echo_all: argument \"any\" is missing"},
        {"bounds",
         {1, 2, 3},
         "echo_all: argument \"bounds\" must be an object {x, y, width, height} or an array of "
         "four numbers, not an array"},
        {"bounds",
         {{"x", 1}, {"y", 2}, {"width", 3}},
         "echo_all: argument \"bounds\" must be an object {x, y, width, height} or an array of "
         "four numbers; \"height\" is not a number"},
    };
    FakeShell fake;
    Browser browser{fake.platform};
    for (const Case& c : cases) {
        // Starting from fresh valid arguments leaves one bad key per case, so the expected message
        // cannot come from an earlier case.
        Json args = valid_args();
        // The discarded value is just a marker in the table and is never passed to the command.
        if (c.value.is_discarded()) {
            args.erase(c.key);
        } else {
            args[c.key] = c.value;
        }
        auto result = echo_command().run(browser, args);
        // An assertion ends the whole test, so the cases after an accepted one do not run; the key
        // in the message tells which case it was.
        ASSERT_FALSE(result) << c.key;
        EXPECT_EQ(result.error(), c.error);
    }
}

TEST(CommandArguments, StopAtTheFirstRefusedArgumentInTableOrder) {
    FakeShell fake;
    Browser browser{fake.platform};
    Json args = valid_args();
    // Two arguments are bad, and "text" stands before "count" in the command's list, so the
    // refusal must name "text" alone.
    args["count"] = "x";
    args["text"] = 1;
    auto result = echo_command().run(browser, args);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "echo_all: argument \"text\" must be a string, not a number");
    // Arguments that are not an object count as all missing.
    result = echo_command().run(browser, Json::array({1, 2}));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "echo_all: argument \"text\" is missing");
}

// A command taking the pointer position and a menu; it echoes them.
Result<Json> echo_pointer_and_menu(shell::Shell&, std::optional<windows::CursorScreen> cursor,
                                   std::vector<windows::CtxMenuItem> items) {
    // Starting from an explicit array makes an empty menu come back as [] and not as null.
    Json menu = Json::array();
    for (const auto& item : items) {
        // Four values in braces are appended as one nested array, giving one row per item.
        menu.push_back({item.id, item.label, item.separator, item.checked});
    }
    return Json{{"cursor", cursor ? Json{cursor->x, cursor->y} : Json(nullptr)}, {"items", menu}};
}

const CommandSpec& pointer_and_menu_command() {
    static const CommandSpec spec =
        command("echo_menu", protocol::result::unknown, echo_pointer_and_menu,
                arg<wire::CursorScreen>("cursorScreen"), arg<wire::CtxMenuItems>("items"));
    return spec;
}

TEST(CommandArguments, ConvertAPointerPositionOrNullAndMenuItemsWithTheirDefaults) {
    FakeShell fake;
    Browser browser{fake.platform};
    // Each item covers one rule. The first leaves out both flags, which become false; the second
    // is a separator without id and label, which become empty strings; the third shows that a
    // separator keeps its checked flag; the last has an unknown key, which is ignored like the
    // pointer's "z".
    auto result = pointer_and_menu_command().run(
        browser, Json::parse(R"({"cursorScreen": {"x": 10.5, "y": -3, "z": 1}, "items": [
            {"id": "a", "label": "A"},
            {"separator": true},
            {"id": "", "label": "", "separator": true, "checked": true},
            {"id": "c", "label": "C", "checked": true, "color": "blue"}]})"));
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ((*result)["cursor"], Json({10.5, -3}));
    EXPECT_EQ((*result)["items"], Json::parse(R"([["a", "A", false, false], ["", "", true, false],
                                                   ["", "", true, true], ["c", "C", false, true]])"));

    // Leaving the pointer out and sending null must both reach the handler as an empty optional.
    for (const char* absent : {R"({"items": []})", R"({"cursorScreen": null, "items": []})"}) {
        result = pointer_and_menu_command().run(browser, Json::parse(absent));
        ASSERT_TRUE(result) << result.error();
        EXPECT_EQ((*result)["cursor"], nullptr);
    }
}

TEST(CommandArguments, RefuseMalformedPointerPositionsAndMenuItems) {
    struct Case {
        const char* args;
        const char* error;
    };
    // Items are counted from 0, so the bad second entry is reported as item 1. An id is required
    // unless the item is a separator. The last case has a malformed separator flag and no id, and
    // the complaint is about the flag, so the flag has to be examined before the id is demanded.
    const Case cases[] = {
        {R"({"cursorScreen": [1, 2], "items": []})",
         "echo_menu: argument \"cursorScreen\" must be an object {x, y} of finite numbers or null, "
         "not an array"},
        {R"({"cursorScreen": {"x": 1}, "items": []})",
         "echo_menu: argument \"cursorScreen\" must be an object {x, y} of finite numbers or null; "
         "\"y\" is not a finite number"},
        {R"({"cursorScreen": {"x": "1", "y": 2}, "items": []})",
         "echo_menu: argument \"cursorScreen\" must be an object {x, y} of finite numbers or null; "
         "\"x\" is not a finite number"},
        {R"({"cursorScreen": null})", "echo_menu: argument \"items\" is missing"},
        {R"({"items": {"id": "a"}})",
         "echo_menu: argument \"items\" must be an array of menu items, not an object"},
        {R"({"items": [{"id": "a", "label": "A"}, "b"]})",
         "echo_menu: argument \"items\" item 1 must be an object, not a string"},
        {R"({"items": [{"label": "A"}]})",
         "echo_menu: argument \"items\" item 0: \"id\" is missing"},
        {R"({"items": [{"id": "a", "label": 3}]})",
         "echo_menu: argument \"items\" item 0: \"label\" must be a string, not a number"},
        {R"({"items": [{"id": "a", "label": "A", "checked": "yes"}]})",
         "echo_menu: argument \"items\" item 0: \"checked\" must be true or false, not a string"},
        {R"({"items": [{"separator": 1}]})",
         "echo_menu: argument \"items\" item 0: \"separator\" must be true or false, not a number"},
    };
    FakeShell fake;
    Browser browser{fake.platform};
    for (const Case& c : cases) {
        auto result = pointer_and_menu_command().run(browser, Json::parse(c.args));
        ASSERT_FALSE(result) << c.args;
        EXPECT_EQ(result.error(), c.error);
    }
}

TEST(CommandTable, NamesEachCommandOnce) {
    std::set<std::string_view> names;
    for (const auto& spec : command_table()) {
        // The insertion reports false for a name already in the set. As an expectation and not an
        // assertion, it lets the loop go on and list every repeated name.
        EXPECT_TRUE(names.insert(spec.name).second) << spec.name;
    }
}

TEST(Dispatch, RefusesAnUnknownCommandByName) {
    FakeShell fake;
    Browser browser{fake.platform};
    // The outer optional separates no reply at all from a reply that carries an error, so it is
    // checked before the result inside is read.
    std::optional<Result<Json>> answer;
    // The reply is expected before dispatch returns, since the test looks at the answer straight
    // afterwards without waiting.
    dispatch(browser, {"Store_get", Json::object(), "main"},
             shell::make_command_reply([&](Result<Json> result) { answer = std::move(result); }));
    ASSERT_TRUE(answer.has_value());
    ASSERT_FALSE(*answer);
    EXPECT_EQ(answer->error(), "unknown command \"Store_get\"");
}

}  // namespace
}  // namespace vessaro::app
