/*
 * Builds a service table from small implementations and checks its names against the declared
 * list, then how dispatch converts arguments, picks an implementation and delivers its answer. The
 * table is static and shared by the tests, so what varies lives in the Caller each test passes in:
 * implementations log into `calls`, which shows whether they ran and with what. Answers come back
 * through a callback. `call` catches those given before dispatch returns, while the update check
 * keeps its reply in the Caller for the test to use later.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/service_table.h"

namespace vessaro::protocol {
namespace {

// What a caller of the services looks like to an implementation here: the calls it saw.
struct Caller {
    // Written into the recorded title call, which shows that the implementation received the
    // caller given to dispatch.
    std::string label;
    std::vector<std::string> calls;
    // Empty until the update check runs; it then holds the reply that is still owed.
    ServiceReply pending;
};

// Serves the operations without a result of their own: logs the call and succeeds with JSON null.
Result<Json> record_call(Caller& caller, std::string call) {
    caller.calls.push_back(std::move(call));
    return Json(nullptr);
}

// An implementation of every declared service, in the table's order: `service_table` refuses
// to compile with one missing, one extra or two swapped.
const ServiceTable<Caller>& table() {
    using namespace services;
    // Built on the first use and kept. After the caller, an implementation takes the declared
    // arguments already converted, such as `title` as a string.
    static const auto table = service_table<Caller>(
        implement<kWindowSetTitle>([](Caller& caller, std::string title) {
            return record_call(caller, "title " + caller.label + " " + title);
        }),
        implement<kWindowClose>([](Caller& caller) { return record_call(caller, "close"); }),
        implement<kWindowMinimize>([](Caller& caller) { return record_call(caller, "minimize"); }),
        implement<kWindowToggleMaximize>(
            [](Caller& caller) { return record_call(caller, "toggle maximize"); }),
        implement<kWindowStartDrag>([](Caller& caller) { return record_call(caller, "drag"); }),
        implement<kAppInfo>([](Caller&) -> Result<Json> {
            return Json{{"name", "Vessaro"}, {"version", "0.0.9"}, {"identifier", "com.vessaro"}};
        }),
        implement<kAppDefaultHandler>([](Caller& caller, std::string scheme) -> Result<Json> {
            caller.calls.push_back("handler " + scheme);
            // Having no handler is a successful null and not an error: "mailto" gives "Mail",
            // "sms" gives null.
            return scheme == "mailto" ? Json("Mail") : Json(nullptr);
        }),
        implement<kAppCopyText>(
            [](Caller& caller, std::string text) { return record_call(caller, "copy " + text); }),
        // Answers later, as the updater does.
        implement<kUpdaterCheck>([](Caller& caller, ServiceReply reply) {
            caller.calls.push_back("check");
            // The reply has to outlive this call, so it is moved into the caller; the parameter
            // itself ends with the lambda.
            caller.pending = std::move(reply);
        }),
        implement<kUpdaterDownloadAndInstall>(
            [](Caller&) -> Result<Json> { return Error{"no update is available"}; }),
        implement<kProcessExit>([](Caller& caller) { return record_call(caller, "exit"); }),
        implement<kProcessRelaunch>(
            [](Caller& caller) { return record_call(caller, "relaunch"); }));
    return table;
}

// The answer of one request, when it came at once.
std::optional<Result<Json>> call(Caller& caller, std::string_view name, const Json& args) {
    // Empty means no answer came; a refusal is an answer that holds an error. Hence the two
    // dereferences in the tests, one for the optional and one for the result.
    std::optional<Result<Json>> answer;
    // The callback writes to a local variable, so this helper suits only services that answer
    // before dispatch returns. The test of a late answer calls dispatch itself.
    table().dispatch(caller, name, args, [&answer](Result<Json> result) { answer = result; });
    return answer;
}

TEST(ServiceTable, ListsTheDeclaredServicesInOrder) {
    std::vector<std::string_view> implemented;
    for (const auto& entry : table().entries()) {
        implemented.push_back(entry.name);
    }
    std::vector<std::string_view> declared;
    for (const ServiceInfo& service : kServiceTable) {
        declared.push_back(service.name);
    }
    EXPECT_EQ(implemented, declared);
}

// A wrong table would not compile, so the rule is tested on lists of names, each one step away
// from the right one.
TEST(ServiceTable, AcceptsOnlyTheDeclaredNamesEachOnceInOrder) {
    std::vector<std::string_view> names;
    for (const ServiceInfo& service : kServiceTable) {
        names.push_back(service.name);
    }
    EXPECT_TRUE(names_every_service(names));

    auto missing = names;
    missing.pop_back();
    auto extra = names;
    extra.push_back("window.fullscreen");
    auto swapped = names;
    // The names stay the same as a set, so only a comparison by position finds this.
    std::swap(swapped[0], swapped[1]);
    auto renamed = names;
    // The count and the places still fit; only the spelling differs from "window.set_title".
    renamed[0] = "window.setTitle";
    for (const auto& wrong : {missing, extra, swapped, renamed}) {
        EXPECT_FALSE(names_every_service(wrong));
    }
}

TEST(ServiceTable, ConvertsDeclaredArgumentsAndRunsTheImplementation) {
    Caller caller{"win-2", {}, {}};
    // `other` is not declared for this service. It is ignored, and only the title reaches the
    // implementation.
    auto answer = call(caller, "window.set_title", Json{{"title", "Docs"}, {"other", 1}});
    ASSERT_TRUE(answer && *answer) << (answer ? answer->error() : "no answer");
    EXPECT_EQ(**answer, nullptr);
    EXPECT_EQ(caller.calls, std::vector<std::string>{"title win-2 Docs"});

    answer = call(caller, "app.info", Json::object());
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((**answer)["identifier"], "com.vessaro");

    answer = call(caller, "app.default_handler", Json{{"scheme", "sms"}});
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, nullptr);
    // Characters with a meaning in URLs must arrive unchanged.
    answer = call(caller, "app.copy_text", Json{{"text", "https://a/?x=1&y#z"}});
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(caller.calls.back(), "copy https://a/?x=1&y#z");

    answer = call(caller, "updater.download_and_install", Json::object());
    ASSERT_TRUE(answer);
    ASSERT_FALSE(*answer);
    // An implementation's own error arrives as it was written, without the service name that
    // argument errors begin with.
    EXPECT_EQ(answer->error(), "no update is available");
}

TEST(ServiceTable, RefusesWrongArgumentsAndUnknownNamesWithoutRunningAnything) {
    struct Case {
        std::string_view name;
        Json args;
        std::string error;
    };
    // Arguments that are no object at all, as in the third case, count as having no `title`. An
    // empty name is refused like any unknown one, so its message ends after the space.
    const Case cases[] = {
        {"window.set_title", Json::object(), "window.set_title: argument \"title\" is missing"},
        {"window.set_title", Json{{"title", 5}},
         "window.set_title: argument \"title\" must be a string, not a number"},
        {"window.set_title", Json("Docs"), "window.set_title: argument \"title\" is missing"},
        {"window.setTitle", Json{{"title", "Docs"}}, "unknown shell operation window.setTitle"},
        {"", Json::object(), "unknown shell operation "},
    };
    for (const Case& c : cases) {
        // A new caller for each case, so that an empty log proves this request ran nothing.
        Caller caller;
        auto answer = call(caller, c.name, c.args);
        ASSERT_TRUE(answer) << c.name;
        ASSERT_FALSE(*answer) << c.name;
        EXPECT_EQ(answer->error(), c.error);
        EXPECT_TRUE(caller.calls.empty()) << c.name;
    }
}

TEST(ServiceTable, AnImplementationMayAnswerLater) {
    Caller caller;
    std::optional<Result<Json>> answer;
    // `answer` lives in the test's own scope, so the reference is still valid when the kept reply
    // is called below.
    table().dispatch(caller, "updater.check", Json::object(),
                     [&answer](Result<Json> result) { answer = result; });
    EXPECT_FALSE(answer);
    EXPECT_EQ(caller.calls, std::vector<std::string>{"check"});
    ASSERT_TRUE(caller.pending);
    caller.pending(Json(nullptr));
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, nullptr);
}

}  // namespace
}  // namespace vessaro::protocol
