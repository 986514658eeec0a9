// The checks on the first bytes of a finished download.

#include "downloads/content_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace vessaro::downloads {
namespace {

// A view of the string's own storage, so the string must outlive its use; the tables below keep
// theirs alive for the whole loop. The length comes from `size()`, so zero bytes inside the string
// are kept.
std::span<const uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(DownloadSniffing, ExtensionFromTheFirstBytes) {
    struct Case {
        const char* what;
        // A plain literal ends at its first zero byte, so the `ogg` row holds just the four bytes
        // `OggS`.
        std::string head;
        std::optional<std::string_view> expected;
    };
    // Hits stand beside near misses that fix the required length: five bytes for PDF, twelve for
    // WebP, whose bytes 8 to 11 tell it from other RIFF files. Markup is matched in any letter
    // case after leading white space, including Unicode spaces. An `<svg` tag outranks the XML
    // declaration, but only within the first 512 bytes: in the last row, 21 characters and 600
    // spaces put it at offset 621, so the answer stays `xml`.
    const Case cases[] = {
        {"pdf", "%PDF-1.7\n", "pdf"},
        {"pdf needs five bytes", "%PDF", std::nullopt},
        {"png", "\x89PNG\r\n\x1A\n", "png"},
        {"jpg", "\xFF\xD8\xFF\xE0", "jpg"},
        {"gif87a", "GIF87a..", "gif"},
        {"gif89a", "GIF89a", "gif"},
        {"gif88a is nothing", "GIF88a", std::nullopt},
        {"webp", "RIFF\x10\x20\x30\x40WEBPVP8 ", "webp"},
        {"riff that is not webp", "RIFF\x10\x20\x30\x40WAVEfmt ", std::nullopt},
        {"webp needs twelve bytes", "RIFF\x10\x20\x30\x40WEB", std::nullopt},
        {"zip", std::string("PK\x03\x04", 4), "zip"},
        {"postscript", "%!PS-Adobe", "ps"},
        {"gzip", "\x1F\x8B\x08", "gz"},
        {"mp3 with ID3", "ID3\x04", "mp3"},
        {"mp3 frame", "\xFF\xFB\x90", "mp3"},
        {"ogg", "OggS\x00", "ogg"},
        {"html doctype after spaces, upper case", "  \n\t<!DOCTYPE HTML><p>", "html"},
        {"doctype cut short", "<!doctype htm", std::nullopt},
        {"html tag", "<HtMl lang=en>", "html"},
        {"xml", "<?xml version=\"1.0\"?><feed/>", "xml"},
        {"svg in upper-case xml", "   <?XML version=\"1.0\"?>\n<SVG xmlns=...>", "svg"},
        {"json object", "{\"a\": 1}", "json"},
        {"json array after Unicode space", "\xC2\xA0\xE2\x80\x83[1, 2]", "json"},
        {"plain text", "hello world", std::nullopt},
        {"empty", "", std::nullopt},
        {"invalid UTF-8 before the markup", "\xFF<html>", std::nullopt},
        {"svg past the first 512 bytes is not seen",
         "<?xml version=\"1.0\"?>" + std::string(600, ' ') + "<svg>", "xml"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sniff_extension(bytes(c.head)), c.expected) << c.what;
    }
}

TEST(DownloadSniffing, ExecutablesAndScriptsAreDetected) {
    // Whole `Detection` values are compared, so a change to the wording or the number in the
    // detector has to be made here as well.
    const Detection pe{"Windows executable (PE/EXE/DLL)", 95};
    const Detection elf{"Linux/Unix executable (ELF)", 95};
    const Detection macho32{"macOS executable (Mach-O 32-bit)", 95};
    const Detection macho64{"macOS executable (Mach-O 64-bit)", 95};
    const Detection fat{"macOS fat binary (Mach-O)", 95};
    const Detection script{"Script file (shebang detected)", 80};
    struct Case {
        const char* what;
        std::string head;
        std::optional<Detection> expected;
    };
    // Two bytes are enough for `MZ` and `#!`, while ELF and Mach-O need four. Both byte orders of
    // a Mach-O magic lead to the same result. The ELF literals are split because `E` would be read
    // as another hex digit after `\x7F`.
    const Case cases[] = {
        {"MZ alone", "MZ", pe},
        {"report.pdf that is a PE file", "MZ\x90\x00", pe},
        {"ELF",
         "\x7F"
         "ELF\x02\x01",
         elf},
        {"ELF cut short",
         "\x7F"
         "EL",
         std::nullopt},
        {"Mach-O 32 little-endian", "\xCE\xFA\xED\xFE", macho32},
        {"Mach-O 64 little-endian", "\xCF\xFA\xED\xFE", macho64},
        {"Mach-O 32 big-endian", "\xFE\xED\xFA\xCE", macho32},
        {"Mach-O 64 big-endian", "\xFE\xED\xFA\xCF", macho64},
        {"fat binary", "\xCA\xFE\xBA\xBE", fat},
        {"shebang", "#!/bin/sh\n", script},
        {"shebang alone", "#!", script},
        {"one byte", "M", std::nullopt},
        {"lower-case mz", "mz", std::nullopt},
        {"comment, not shebang", "# !", std::nullopt},
        {"pdf", "%PDF-1.4", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_executable(bytes(c.head)), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace vessaro::downloads
