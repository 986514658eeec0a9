// Fuzzes the conversion of native command arguments: arbitrary bytes as the JSON text a chrome
// page sends, read by a command with one argument of every wire type, by every wire type on
// its own, and dispatched as a request for an unknown command. Nothing may crash, and every
// refusal must name the command and the key.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/command.h"
#include "support/fake_shell.h"

namespace {

using namespace vessaro;
using namespace vessaro::app;

Result<Json> accept_all(shell::Shell&, std::string, std::optional<std::string>, double, uint32_t,
                        uint64_t, bool, std::vector<std::string>, std::vector<uint64_t>, Json, Json,
                        shell::Rect) {
    return Json(nullptr);
}

const CommandSpec& every_type() {
    static const CommandSpec spec =
        command("every_type", protocol::result::null, accept_all, arg<wire::Text>("text"),
                arg<wire::OptionalText>("maybe"), arg<wire::Number>("number"),
                arg<wire::Index>("index"), arg<wire::Count>("count"), arg<wire::Flag>("flag"),
                arg<wire::TextList>("texts"), arg<wire::IdList>("ids"), arg<wire::Any>("any"),
                arg<wire::OptionalAny>("maybeAny"), arg<wire::Bounds>("bounds"));
    return spec;
}

template <typename Wire>
void convert_each(const Json& args) {
    if (!args.is_object()) {
        return;
    }
    for (const auto& [key, value] : args.items()) {
        (void)Wire::from(&value);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto args = parse_json(text, 128);
    if (!args) {
        return 0;
    }
    test::FakeShell shell;
    auto result = every_type().run(shell, *args);
    if (!result && result.error().rfind("every_type: argument \"", 0) != 0) {
        std::abort();
    }
    convert_each<wire::Text>(*args);
    convert_each<wire::OptionalText>(*args);
    convert_each<wire::Number>(*args);
    convert_each<wire::Index>(*args);
    convert_each<wire::Count>(*args);
    convert_each<wire::Flag>(*args);
    convert_each<wire::TextList>(*args);
    convert_each<wire::IdList>(*args);
    convert_each<wire::Bounds>(*args);
    // The text of every reply must serialise, whatever the page sent.
    (void)to_json_text(*args);
    dispatch(shell, {std::string(text.substr(0, 64)), *args, "main"},
             shell::make_command_reply([](Result<Json>) {}));
    return 0;
}
