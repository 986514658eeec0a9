/*
 * Pins down that `parse_json` answers bad or too deeply nested text with an empty result, and that
 * `to_json_text` copes with invalid UTF-8.
 */
#include "base/json.h"

#include <gtest/gtest.h>

namespace vessaro {
namespace {

TEST(Json, ParsesWithoutThrowingAndRefusesWhatIsNotJson) {
    EXPECT_EQ(parse_json(R"({"a":[1,2]})").value()["a"][1], 2);
    for (const char* bad : {"", "{", "[1,]", "nul", "\"\xff\"", "{\"a\":1}x", "\"\\ud800\""}) {
        EXPECT_FALSE(parse_json(bad).has_value()) << bad;
    }
}

TEST(Json, RefusesNestingDeeperThanTheLimitBeforeParsing) {
    const std::string deep(100000, '[');
    EXPECT_FALSE(parse_json(deep).has_value());
    // The limit is inclusive: with 10, ten nested arrays pass and eleven are refused.
    EXPECT_TRUE(parse_json(std::string(10, '[') + std::string(10, ']'), 10).has_value());
    EXPECT_FALSE(parse_json(std::string(11, '[') + std::string(11, ']'), 10).has_value());
    // Brackets inside strings do not count.
    EXPECT_TRUE(parse_json("\"" + std::string(1000, '[') + "\"", 10).has_value());
}

TEST(Json, SerialisesInvalidUtf8WithReplacementCharacters) {
    // The literal is split because `b` would otherwise be read as a further hex digit.
    EXPECT_EQ(to_json_text(Json("a\xff"
                                "b")),
              "\"a\xEF\xBF\xBD"
              "b\"");
    // Keys keep insertion order; sorted, `incognito` would come first.
    Json ordered = Json::object();
    ordered["url"] = "";
    ordered["incognito"] = true;
    EXPECT_EQ(to_json_text(ordered), R"({"url":"","incognito":true})");
}

}  // namespace
}  // namespace vessaro
