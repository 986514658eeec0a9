// Writes the chrome's generated TypeScript under the checkout given as the only argument: the
// command table's typed wrappers, the records, the events, the shell services with the menu
// action ids, and the release configuration. Fails, writing nothing, when a table refers to a
// record that is not declared.

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/command.h"
#include "base/file_util.h"
#include "protocol/typings.h"

namespace {

using namespace vessaro;

// Records the chrome defines itself, which commands may name.
const std::set<std::string, std::less<>> kChromeOnlyRecords = {"ContentBounds"};

// Record names in the commands' argument and result types that no declaration covers.
std::set<std::string> undeclared_command_records() {
    std::set<std::string> mentioned;
    for (const app::CommandSpec& spec : app::command_table()) {
        protocol::note_records_in_text(protocol::ts_type(spec.result), mentioned);
        for (const app::ArgInfo& info : spec.args) {
            protocol::note_records_in_text(info.ts_type, mentioned);
        }
    }
    std::set<std::string> names;
    for (const auto& name : mentioned) {
        if (!protocol::is_declared_record(name) && !kChromeOnlyRecords.contains(name)) {
            names.insert(name);
        }
    }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    // The program takes no options: an argument that looks like one is a mistake, not a folder
    // to write into.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: vessaro-typings CHECKOUT\n");
        return 2;
    }
    std::set<std::string> undeclared = protocol::undeclared_records();
    undeclared.merge(undeclared_command_records());
    if (!undeclared.empty()) {
        for (const auto& name : undeclared) {
            std::fprintf(stderr, "vessaro-typings: record %s is used but not declared\n",
                         name.c_str());
        }
        return 1;
    }
    const std::filesystem::path root = argv[1];
    const std::vector<std::pair<std::filesystem::path, std::string>> files = {
        {"chrome/src/shell/commands.generated.ts", app::command_typings()},
        {"chrome/src/shell/messages.generated.ts", protocol::messages_typings()},
        {"chrome/src/shell/records.generated.ts", protocol::records_typings()},
        {"chrome/src/service/config.generated.ts", protocol::config_typings()},
    };
    for (const auto& [relative, text] : files) {
        const std::filesystem::path path = root / relative;
        if (read_file(path) == text) {
            continue;
        }
        std::error_code ignored;
        std::filesystem::create_directories(path.parent_path(), ignored);
        auto temp = path;
        temp += ".tmp";
        // Source files of the repository, readable like the others.
        if (auto written = replace_file(path, temp, text, 0644); !written) {
            std::fprintf(stderr, "vessaro-typings: %s: %s\n", path.c_str(),
                         written.error().c_str());
            return 1;
        }
    }
    return 0;
}
