/*
 * Checks that the protocol's tables of events, services, records and menu actions agree with
 * themselves, and tests the functions that read the declarations. ts_type and ts_string spell
 * types and text as TypeScript, and mismatch holds a JSON value to a type and answers with nothing
 * or with one problem. Builds without NDEBUG also check that emitting a payload that does not fit
 * its event ends the process.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "protocol/events.h"
#include "protocol/menu_actions.h"
#include "protocol/records.h"
#include "protocol/services.h"
#include "protocol/typings.h"
#include "support/fake_events.h"

namespace vessaro::protocol {
namespace {

// Returns the repeated names and not just a flag, so that a failure prints them. A name that
// occurs three times is listed twice.
template <typename Names>
std::vector<std::string> duplicates(const Names& names) {
    std::set<std::string> seen;
    std::vector<std::string> twice;
    for (std::string_view name : names) {
        if (!seen.insert(std::string(name)).second) {
            twice.push_back(std::string(name));
        }
    }
    return twice;
}

TEST(MessageTables, DeclareEachNameOnceAndEveryRecordTheyUse) {
    std::vector<std::string_view> events;
    for (const EventSpec* event : kEventTable) {
        events.push_back(event->name);
        // The chrome listens by these names; a name has a scheme and a path of lower-case
        // words.
        EXPECT_TRUE(std::regex_match(std::string(event->name), std::regex("[a-z]+://[a-z-]+")))
            << event->name;
    }
    std::vector<std::string_view> services;
    for (const ServiceInfo& service : kServiceTable) {
        services.push_back(service.name);
    }
    std::vector<std::string_view> records;
    for (const RecordSpec* record : records::kRecordTable) {
        records.push_back(record->name);
        // A record has either fields or literals. With both or neither the two sides are equal and
        // the check fails.
        EXPECT_NE(record->fields.empty(), record->literals.empty()) << record->name;
        std::vector<std::string_view> members;
        for (const FieldSpec& field : record->fields) {
            members.push_back(field.name);
        }
        // Checked for each record by itself, as two records may well share a member name such as
        // `tabId`.
        EXPECT_EQ(duplicates(members), std::vector<std::string>{}) << record->name;
    }
    EXPECT_EQ(duplicates(events), std::vector<std::string>{});
    EXPECT_EQ(duplicates(services), std::vector<std::string>{});
    EXPECT_EQ(duplicates(records), std::vector<std::string>{});
    EXPECT_EQ(duplicates(menu_actions::kMenuActionIds), std::vector<std::string>{});
    EXPECT_EQ(undeclared_records(), std::set<std::string>{});
}

TEST(MessageTypes, AreSpelledAsTheChromeWritesThem) {
    const std::pair<Type, std::string> cases[] = {
        {result::null, "null"},
        {result::unknown, "unknown"},
        {result::text_or_null, "string | null"},
        {result::text_list, "string[]"},
        {result::flag, "boolean"},
        {result::list_of(records::kWindowInfo), "WindowInfo[]"},
        {result::record_or_null(records::kTabDropTarget), "TabDropTarget | null"},
        {types::menu_action_id, "MenuActionId"},
    };
    for (const auto& [type, ts] : cases) {
        EXPECT_EQ(ts_type(type), ts);
    }
    // Both the quote and the backslash gain a backslash, and single quotes enclose the whole.
    EXPECT_EQ(ts_string(R"(it's a \ test)"), R"('it\'s a \\ test')");
}

TEST(MessageTypes, HoldValuesToTheirDeclarations) {
    using namespace types;
    // `problem` is the exact text expected from mismatch, or nothing when the value fits.
    struct Case {
        Json value;
        Type type;
        std::optional<std::string> problem;
    };
    // A problem starts with the path to the value: the record's name, then members and indexes, as
    // in BrowserIdentity.agenda[0].startsAt. For a bare list the path starts with the type's
    // spelling, so "string[][1]" is item 1 of a string[]. Optional is not nullable: AdoptTabSeed
    // may leave out `title` but may not set it to null, whereas record_or_null accepts null.
    const Case cases[] = {
        {Json{{"tabId", "t1"}, {"found", true}}, record(records::kFindResult), std::nullopt},
        {Json{{"tabId", "t1"}}, record(records::kFindResult), "FindResult.found: missing"},
        {Json{{"tabId", "t1"}, {"found", true}, {"query", "x"}}, record(records::kFindResult),
         "FindResult: member \"query\" is not declared in FindResult"},
        {Json{{"tabId", 1}, {"found", true}}, record(records::kFindResult),
         "FindResult.tabId: expected a string, got a number"},
        {"t1", record(records::kFindResult), "FindResult: expected FindResult, got a string"},
        {Json{{"url", "u"}}, record(records::kAdoptTabSeed), std::nullopt},
        {Json{{"url", "u"}, {"title", nullptr}}, record(records::kAdoptTabSeed),
         "AdoptTabSeed.title: expected a string, got null"},
        {Json{{"tabId", "t"}, {"phase", "done"}}, record(records::kLifecyclePayload),
         "LifecyclePayload.phase: \"done\" is not a LifecyclePhase"},
        {Json{{"signedIn", false},
              {"name", nullptr},
              {"avatarUrl", nullptr},
              {"mood", nullptr},
              {"mode", "dark"},
              {"agenda", Json::array({Json{{"title", "T"}}})}},
         record(records::kBrowserIdentity), "BrowserIdentity.agenda[0].startsAt: missing"},
        {Json::array({Json{{"label", "win-2"}, {"title", "A"}}}), list_of(records::kWindowInfo),
         std::nullopt},
        {Json::object(), list_of(records::kWindowInfo),
         "WindowInfo[]: expected WindowInfo[], got an object"},
        {nullptr, record_or_null(records::kTabDropTarget), std::nullopt},
        {nullptr, text, "string: expected a string, got null"},
        {Json::array({"a", 1}), text_list, "string[][1]: expected a string, got a number"},
        {"reload", menu_action_id, std::nullopt},
        {"refresh", menu_action_id, "MenuActionId: \"refresh\" is not a menu action id"},
        {Json{{"anything", {1, 2}}}, unknown, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mismatch(c.value, c.type), c.problem) << c.value.dump();
    }
}

#ifndef NDEBUG
// Compiled only without NDEBUG, since the check at the emitting call is expected to stop the
// process only there.
TEST(MessageTypesDeathTest, AnEventWhosePayloadDriftedStopsWhereItIsEmitted) {
    test::FakeEvents shell_events;
    // The statement runs in a child process, so the test program itself survives. The text is a
    // pattern looked for within the child's error output, so the start of the message is enough.
    EXPECT_DEATH(
        emit_to(shell_events, "main", events::kTabAdopt, Json{{"href", "https://a.test/"}}),
        "\"tab://adopt\" payload does not match its declaration: AdoptTabSeed: "
        "member \"href\" is not declared");
}
#endif

}  // namespace
}  // namespace vessaro::protocol
