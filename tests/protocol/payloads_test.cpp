// The payloads and results the native side builds, held to the record declarations the chrome's
// types are generated from: a member renamed on either side, a member the declaration lacks or
// a declared member no builder writes fails here.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "app/menu_bar.h"
#include "page/page_report.h"
#include "protocol/events.h"
#include "protocol/records.h"
#include "support/fake_shell.h"
#include "tabs/navigation_commands.h"
#include "tabs/tab_icon.h"
#include "tabs/tab_url.h"
#include "updater/manifest.h"
#include "updater/version.h"
#include "windows/browser_windows.h"
#include "windows/panels.h"
#include "windows/tab_drop.h"

namespace vessaro::protocol {
namespace {

using test::FakeShell;

// The payload of the one event `act` emits.
template <typename Act>
test::FakeEvents::Emitted emitted_by(Act act) {
    // Each act gets a fresh shell, so events from one sample cannot be counted in another.
    FakeShell shell;
    shell.windows.labels = {"main", "win-2", "tool-find-main"};
    act(shell);
    const auto emitted = shell.events.emitted();
    // A function that returns a value cannot use ASSERT, so a wrong count is recorded and the run
    // goes on. With no event the empty check keeps front() off an empty list, and with two the
    // first is returned.
    EXPECT_EQ(emitted.size(), 1u);
    return emitted.empty() ? test::FakeEvents::Emitted{} : emitted.front();
}

// One sample: a built value, the declared type it is held to, and a name that tells the rows apart
// when a check fails.
struct Built {
    std::string what;
    Json value;
    Type type;
};

// Runs the builders and pairs each output with its declared type. Both tests below call it, so the
// builders run anew for each. A payload is covered only once it has a row here.
std::vector<Built> built_by_the_native_side() {
    using namespace types;
    // Sets the optional members too, so that the rebuilt identity can show every member its record
    // declares. `unknownMember` and the agenda item's `extra` are there to be dropped: mismatch
    // reports undeclared members, so one that came through would fail the first test.
    const Json full_identity = {
        {"signedIn", true},
        {"name", "Ada"},
        {"avatarUrl", "https://a.test/a.png"},
        {"mood", "calm"},
        {"mode", "dark"},
        {"email", "ada@a.test"},
        {"phone", "1"},
        {"addressLine1", "1 Road"},
        {"addressLine2", "Flat 2"},
        {"city", "Town"},
        {"region", "Shire"},
        {"postalCode", "12345"},
        {"country", "UK"},
        {"organization", "Engines"},
        {"agenda",
         {{{"title", "Talk"},
           {"startsAt", "09:00"},
           {"endsAt", "10:00"},
           {"location", "Hall"},
           {"allDay", false},
           {"extra", 1}}}},
        {"sessionToken", "s"},
        {"unknownMember", "dropped"},
    };
    // An ASSERT inside the lambda leaves only the lambda. emitted_by then also reports the missing
    // event.
    const auto adopt = emitted_by([](FakeShell& shell) {
        ASSERT_TRUE(windows::reattach_tab(shell.platform, "win-2", "https://a.test/", "A"));
    });
    const auto closed = emitted_by([](FakeShell& shell) {
        ASSERT_TRUE(windows::hide_tool_overlay(shell.platform, "find", "main"));
    });
    // The search needs a web view labelled "tab-t1" for tab id "t1", and find_answer stands in for
    // the page's own search.
    const auto found = emitted_by([](FakeShell& shell) {
        shell::ChildWebViewSpec tab;
        tab.label = "tab-t1";
        ASSERT_TRUE(shell.web_views.add_child_web_view("main", std::move(tab)));
        shell.web_views.find_answer = [](const std::string&, const shell::FindRequest&) {
            return true;
        };
        ASSERT_TRUE(tabs::find_in_tab(shell.platform, "t1", "word", true, false));
    });
    const auto action =
        emitted_by([](FakeShell& shell) { app::on_menu_action(shell.platform, "reload"); });
    // The window list is returned and not emitted, so it needs a shell of its own and no
    // emitted_by. Only win-2 is given a title, which leaves win-3 as the window without one.
    FakeShell shell;
    shell.windows.labels = {"main", "win-2", "win-3"};
    shell.windows.titles = {{"win-2", "Docs"}};
    const auto others = windows::list_other_windows(shell.platform, "main");
    EXPECT_TRUE(others);

    // Rows may share a record. The second test adds up the members of the three lifecycle rows, so
    // no single phase has to write them all.
    return {
        {"loading lifecycle", page::loading_payload("t1", "https://a.test/"),
         events::kTabLifecycle.payload},
        {"ready lifecycle", page::ready_payload("t1", "Title", "data:image/png;base64,AA"),
         events::kTabLifecycle.payload},
        {"error lifecycle", page::error_payload("t1", "https://a.test/", "Could not connect"),
         events::kTabLifecycle.payload},
        {"tab icon", tabs::icon_payload("t1", "data:image/png;base64,AA=="),
         events::kTabIcon.payload},
        {"tab url", tabs::url_payload("t1", {"https://a.test/b#c", true, false}),
         events::kTabUrl.payload},
        {"identity", *page::rebuild_identity(full_identity), events::kIdentity.payload},
        {"adopt seed", adopt.payload, events::kTabAdopt.payload},
        {"tool closed", closed.payload, events::kToolClosed.payload},
        {"find result", found.payload, events::kTabFindResult.payload},
        {"menu action", action.payload, events::kMenuAction.payload},
        {"drop target", windows::to_json(windows::TabDropTarget{"win-2", true}),
         result::record_or_null(records::kTabDropTarget)},
        {"other windows", others ? *others : Json(), result::list_of(records::kWindowInfo)},
        {"update",
         updater::Update{*updater::parse_version("1.2.3"), "Notes", "2026-12-01", {}}.to_json(),
         result::record_or_null(records::kUpdateInfo)},
        {"update without notes or date",
         updater::Update{*updater::parse_version("1.2.3"), std::nullopt, std::nullopt, {}}
             .to_json(),
         result::record_or_null(records::kUpdateInfo)},
    };
}

// Adds the members `value` has, by record, wherever `type` puts a record.
void note_members(const Json& value, const Type& type,
                  std::map<std::string_view, std::set<std::string>>& members) {
    // Plain values, unions and the null of a record_or_null type have no members to note.
    if (type.kind != Type::Kind::Record || type.record->is_union() || value.is_null()) {
        return;
    }
    if (type.list) {
        for (const Json& item : value) {
            // The item's type is rebuilt without the list mark. Passing `type` on would treat each
            // item as a list again.
            note_members(item, Type{type.kind, type.record}, members);
        }
        return;
    }
    // Goes by the declared fields, so an undeclared member is not noted here; the first test
    // reports it.
    for (const FieldSpec& field : type.record->fields) {
        if (auto member = value.find(field.name); member != value.end()) {
            members[type.record->name].insert(std::string(field.name));
            note_members(*member, field.type, members);
        }
    }
}

TEST(NativePayloads, MatchTheirRecordDeclarations) {
    for (const Built& built : built_by_the_native_side()) {
        EXPECT_EQ(mismatch(built.value, built.type), std::nullopt)
            << built.what << ": " << built.value.dump();
    }
}

// Catches what mismatch lets pass: an optional member that no builder writes. A record that no row
// reaches is not looked at.
TEST(NativePayloads, WriteEveryMemberTheirRecordsDeclare) {
    std::map<std::string_view, std::set<std::string>> written;
    for (const Built& built : built_by_the_native_side()) {
        note_members(built.value, built.type, written);
    }
    // An empty map would let the loop below pass without checking anything.
    ASSERT_FALSE(written.empty());
    for (const auto& [name, members] : written) {
        const auto record =
            std::find_if(records::kRecordTable.begin(), records::kRecordTable.end(),
                         [name](const RecordSpec* spec) { return spec->name == name; });
        ASSERT_NE(record, records::kRecordTable.end());
        std::set<std::string> declared;
        for (const FieldSpec& field : (*record)->fields) {
            declared.insert(std::string(field.name));
        }
        EXPECT_EQ(members, declared) << name;
    }
}

}  // namespace
}  // namespace vessaro::protocol
