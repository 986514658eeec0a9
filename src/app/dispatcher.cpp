#include <algorithm>
#include <exception>
#include <memory>
#include <set>

#include "app/command.h"
#include "protocol/typings.h"

namespace vessaro::app {

namespace {

const CommandSpec* find_command(std::string_view name) {
    const auto& table = command_table();
    auto found = std::find_if(table.begin(), table.end(),
                              [name](const CommandSpec& spec) { return spec.name == name; });
    return found == table.end() ? nullptr : &*found;
}

void run_and_answer(const CommandSpec& spec, Browser& browser, const shell::CommandRequest& request,
                    shell::CommandReply& reply) {
    Result<Json> result = Error{""};
    // Handlers report failures as values; this only keeps a fault in one of them from taking
    // the delivery thread down.
    try {
        result = spec.run(browser, request.args);
    } catch (const std::exception& error) {
        result = Error{std::string(spec.name) + ": " + error.what()};
    }
    if (result) {
        reply.succeed(std::move(result.value()));
    } else {
        reply.fail(result.error());
    }
}

}  // namespace

void dispatch(Browser& browser, shell::CommandRequest request, shell::CommandReply reply) {
    const CommandSpec* spec = find_command(request.name);
    if (!spec) {
        constexpr size_t kShownLength = 80;
        std::string shown = request.name.substr(0, kShownLength);
        reply.fail("unknown command \"" + shown + (request.name.size() > kShownLength ? "…" : "") +
                   "\"");
        return;
    }
    if (spec->is_async) {
        auto pending = std::make_shared<shell::CommandReply>(std::move(reply));
        browser.shell.threads.spawn([spec, &browser, request = std::move(request), pending] {
            run_and_answer(*spec, browser, request, *pending);
        });
        return;
    }
    run_and_answer(*spec, browser, request, reply);
}

std::string command_typings() {
    std::set<std::string> records;
    std::string body;
    for (const CommandSpec& spec : command_table()) {
        body += "  " + std::string(spec.name) + ": {\n    args: {";
        if (spec.args.empty()) {
            body += "}";
        } else {
            body += "\n";
            for (const ArgInfo& info : spec.args) {
                body += "      " + std::string(info.key) + (info.optional ? "?: " : ": ") +
                        std::string(info.ts_type) + ";\n";
                // Records in argument types are declared with the message tables or are
                // chrome-only ones such as ContentBounds; './records' exports both.
                protocol::note_records_in_text(info.ts_type, records);
            }
            body += "    }";
        }
        body += ";\n    result: " + protocol::ts_type(spec.result) + ";\n  };\n";
        protocol::note_records(spec.result, records);
    }
    std::string text =
        "// Generated from the native command table (`vessaro-typings`); do not edit.\n"
        "// CTest checks that it matches the table; regenerate with `make typings`.\n\n";
    if (!records.empty()) {
        text += "import type {";
        bool first = true;
        for (const auto& record : records) {
            text += (first ? " " : ", ") + record;
            first = false;
        }
        text += " } from './records';\n\n";
    }
    text += "export interface GeneratedCommands {\n" + body + "}\n";
    return text;
}

}  // namespace vessaro::app
