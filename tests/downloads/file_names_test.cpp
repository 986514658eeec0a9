// The rules for the name a download is saved under.

#include "downloads/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace vessaro::downloads {
namespace {

// Inputs and expected names are std::string so that a row can hold a NUL byte: std::string("a\0b",
// 3) keeps three bytes, where a plain literal would end after 'a'.
struct NameCase {
    const char* what;
    std::string input;
    std::string expected;
};

TEST(DownloadNames, SanitizeFollowsTheNameRules) {
    // 200 characters of three bytes make 600 bytes. The limit counts bytes, so 66 characters (198
    // bytes) fit and a 67th would reach 201.
    const std::string cjk200 = [] {
        std::string s;
        for (int i = 0; i < 200; ++i) {
            s += "\xE6\x96\x87";  // U+6587, three bytes
        }
        return s;
    }();
    // Literals are split after a hex escape because the escape takes in every hex digit that
    // follows: "\x01b" would be one escape, not a control and a 'b'. Separators are replaced while
    // dots and white space at the ends are dropped, so "../../.bashrc" turns into ".._.._.bashrc"
    // and then "_.._.bashrc". The ends have to be trimmed after the cut as well: 199 letters and
    // ".b" are 201 bytes, the cut to 200 ends in a dot, and 199 letters remain.
    const NameCase cases[] = {
        {"plain", "report.pdf", "report.pdf"},
        {"slash and backslash", "a/b\\c.txt", "a_b_c.txt"},
        {"C0 and C1 controls and DEL",
         "a\x01"
         "b\x7F"
         "c\xC2\x85"
         "d",
         "a_b_c_d"},
        {"NUL", std::string("a\0b", 3), "a_b"},
        {"spaces and dots around", " ..secret.txt.. ", "secret.txt"},
        {"alternating dots and spaces", ". . .x. . .", "x"},
        {"only dots", "...", ""},
        {"only spaces", "   ", ""},
        {"parent folder", "..", ""},
        {"path climbing", "../../.bashrc", "_.._.bashrc"},
        {"Unicode white space trimmed",
         "\xE2\x80\x83"
         "a.txt\xC2\xA0\xE3\x80\x80",
         "a.txt"},
        {"inner white space kept", "My Report.pdf", "My Report.pdf"},
        {"percent text stays literal", "a%2Fb.txt", "a%2Fb.txt"},
        {"invalid UTF-8 becomes U+FFFD",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"right-to-left override",
         "x\xE2\x80\xAE"
         "fdp.sh",
         "x_fdp.sh"},
        {"embeddings U+202A..U+202D",
         "\xE2\x80\xAA"
         "a\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD",
         "_a___"},
        {"isolates U+2066..U+2069", "a\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9", "a____"},
        {"300 characters cut to 200", std::string(300, 'a'), std::string(200, 'a')},
        {"200 CJK characters cut to 66 (198 bytes)", cjk200, cjk200.substr(0, 198)},
        {"byte cut leaves a trailing dot", std::string(199, 'a') + ".b", std::string(199, 'a')},
        {"byte cut never splits a character", std::string(199, 'a') + "\xC3\xA9",
         std::string(199, 'a')},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(sanitize_filename(c.input), c.expected) << c.what;
    }
}

TEST(DownloadNames, NameFromUrlDecodesTheLastSegment) {
    // The path is split before it is decoded: "a%2Fb.txt" is one segment that decodes to "a/b.txt"
    // and is then sanitized to "a_b.txt". Decoding first would leave "b.txt". Decoding runs once
    // and leaves a malformed escape as text, so "100%25%zz" gives "100%%zz". Where no usable
    // segment remains, the answer is "download".
    const NameCase cases[] = {
        {"encoded space and dot", "https://example.com/files/My%20Report%2Epdf", "My Report.pdf"},
        {"encoded slash", "https://example.com/a%2Fb.txt", "a_b.txt"},
        {"encoded parent", "https://example.com/%2E%2E", "download"},
        {"lower-case hex", "https://example.com/a%2fb", "a_b"},
        {"stray percent stays", "https://example.com/100%25%zz", "100%%zz"},
        {"query and fragment ignored", "https://example.com/a.zip?x=1#y", "a.zip"},
        {"no path", "https://example.com", "download"},
        {"trailing slash", "https://example.com/dir/", "download"},
        {"opaque path", "data:text/plain,hello", "download"},
        {"not a URL", "not a url", "download"},
        {"invalid UTF-8 after decoding", "https://example.com/a%FFb",
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(filename_from_url(c.input), c.expected) << c.what;
    }
}

TEST(DownloadNames, ProposedNameWinsUnlessUnusable) {
    const std::string url = "https://example.com/files/My%20Report%2Epdf";
    EXPECT_EQ(choose_filename("paper.pdf", url), "paper.pdf");
    EXPECT_EQ(choose_filename(std::nullopt, url), "My Report.pdf");
    // A proposed "download" says no more than the fallback name does, so the URL gets its chance
    // first.
    EXPECT_EQ(choose_filename("download", url), "My Report.pdf");
    EXPECT_EQ(choose_filename(" .. ", url), "My Report.pdf");
    // Stricter than sanitize_filename, which would keep this name with U+FFFD in place of the bad
    // byte: a proposal that is not valid UTF-8 is dropped for the URL's name.
    EXPECT_EQ(choose_filename("bad\xFFname", url), "My Report.pdf");
    EXPECT_EQ(choose_filename(std::nullopt, "https://example.com/"), "download");
}

TEST(DownloadNames, SplitExtAtTheLastInnerDot) {
    struct Case {
        const char* name;
        const char* stem;
        // No extension is nullopt, not an empty view. "name." therefore keeps its dot in the stem,
        // and ".bashrc" is all stem because its only dot comes first.
        std::optional<std::string_view> extension;
    };
    const Case cases[] = {
        {"a.txt", "a", "txt"},  {"a.tar.gz", "a.tar", "gz"}, {".bashrc", ".bashrc", {}},
        {"name.", "name.", {}}, {"noext", "noext", {}},      {"", "", {}},
    };
    for (const Case& c : cases) {
        const NameParts parts = split_ext(c.name);
        EXPECT_EQ(parts.stem, c.stem) << c.name;
        EXPECT_EQ(parts.extension, c.extension) << c.name;
    }
}

TEST(DownloadNames, CandidatesAreNumberedThenTheIdOnceThenNone) {
    struct Case {
        const char* name;
        unsigned attempt;
        std::optional<std::string> expected;
    };
    // Attempt 0 is the name itself, 1 to 999 put the number between stem and extension, 1000 puts
    // the id there, and from 1001 on there is no name, which lets a caller's loop end. The split
    // is that of split_ext: "a.tar.gz" at attempt 3 becomes "a.tar (3).gz".
    const Case cases[] = {
        {"a.txt", 0, "a.txt"},         {"a.txt", 1, "a (1).txt"},
        {"a.txt", 999, "a (999).txt"}, {"a.txt", 1000, "a (1700000000000-7).txt"},
        {"a.txt", 1001, std::nullopt}, {"README", 2, "README (2)"},
        {".bashrc", 1, ".bashrc (1)"}, {"a.tar.gz", 3, "a.tar (3).gz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(candidate_name(c.name, c.attempt, "1700000000000-7"), c.expected)
            << c.name << " #" << c.attempt;
    }
}

}  // namespace
}  // namespace vessaro::downloads
