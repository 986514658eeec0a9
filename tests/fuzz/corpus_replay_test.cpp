// The fuzz targets' committed seed corpus, replayed through the same entry functions the
// libFuzzer programs call, under the normal compiler and the sanitizers: a seed that breaks an
// invariant aborts this test with the target's message. Every command of the table also gets
// its arguments of the right shape and each of the hostile replacements.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/command.h"
#include "fuzz_targets.h"

#ifndef VESSARO_FUZZ_CORPUS_DIR
#error "VESSARO_FUZZ_CORPUS_DIR must name the directory of the fuzz targets' corpora"
#endif

namespace vessaro::fuzz {
namespace {

namespace fs = std::filesystem;

using Entry = int (*)(const uint8_t*, size_t);

int run(Entry entry, const std::string& input) {
    return entry(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

TEST(FuzzCorpus, EveryCommittedInputPassesItsTarget) {
    struct Target {
        const char* name;
        Entry entry;
    };
    const Target targets[] = {
        {"url_fuzz", url_one_input},
        {"command_args_fuzz", command_args_one_input},
    };
    for (const Target& target : targets) {
        const fs::path directory = fs::path(VESSARO_FUZZ_CORPUS_DIR) / target.name;
        ASSERT_TRUE(fs::is_directory(directory)) << directory;
        std::vector<fs::path> inputs;
        for (const auto& entry : fs::directory_iterator(directory)) {
            if (entry.is_regular_file()) {
                inputs.push_back(entry.path());
            }
        }
        std::sort(inputs.begin(), inputs.end());
        EXPECT_FALSE(inputs.empty()) << target.name << " has no seed inputs";
        for (const fs::path& path : inputs) {
            // Named before it runs: a broken invariant aborts the process.
            std::fprintf(stderr, "%s: %s\n", target.name, path.filename().c_str());
            std::ifstream file(path, std::ios::binary);
            const std::string input{std::istreambuf_iterator<char>(file),
                                    std::istreambuf_iterator<char>()};
            EXPECT_EQ(run(target.entry, input), 0) << path;
        }
    }
}

TEST(FuzzCorpus, EveryCommandConvertsItsShapedArgumentsAndRefusesHostileOnes) {
    // Each payload byte keeps, removes or replaces the argument at its place; every byte value
    // once, for all arguments at the same time, reaches every choice for every argument.
    for (const app::CommandSpec& spec : app::command_table()) {
        const std::string name(spec.name);
        EXPECT_EQ(run(command_args_one_input, name + "\n"), 0) << name;
        for (int choice = 0; choice < 256; ++choice) {
            const std::string tape(spec.args.size(), static_cast<char>(choice));
            EXPECT_EQ(run(command_args_one_input, name + "\n" + tape), 0) << name << " " << choice;
        }
    }
}

}  // namespace
}  // namespace vessaro::fuzz
