// Fuzzes the URL parser with arbitrary bytes, alone and against fixed base URLs, and checks the
// properties every parsed URL must have.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/url.h"
#include "fuzz_targets.h"

namespace {

using vessaro::Url;

[[noreturn]] void fail(const char* what, std::string_view input, const std::string& detail) {
    std::fprintf(stderr, "invariant broken: %s\ninput: %.*s\ndetail: %s\n", what,
                 static_cast<int>(input.size()), input.data(), detail.c_str());
    std::abort();
}

void check(bool condition, const char* what, std::string_view input, const std::string& detail) {
    if (!condition) {
        fail(what, input, detail);
    }
}

// Spaces are allowed: opaque paths keep them ("data:text/plain,a b").
bool is_printable_ascii(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            return false;
        }
    }
    return true;
}

// The getters must add up to the serialisation. Only an empty query or fragment, which the
// getters report as nothing, shows in the href as a lone "?" or "#".
bool getters_recompose(const Url& url) {
    std::string prefix = url.protocol();
    if (url.has_host()) {
        prefix += "//";
        if (!url.username().empty() || !url.password().empty()) {
            prefix += url.username();
            if (!url.password().empty()) {
                prefix += ":";
                prefix += url.password();
            }
            prefix += "@";
        }
        prefix += url.host();
    } else if (!url.has_opaque_path() && url.pathname().starts_with("//")) {
        prefix += "/.";
    }
    prefix += url.pathname();
    const std::string& href = url.href();
    if (!href.starts_with(prefix)) {
        return false;
    }
    std::string_view rest = std::string_view(href).substr(prefix.size());
    const size_t hash_start = rest.find('#');
    const std::string_view query = rest.substr(0, hash_start);
    const std::string_view fragment =
        hash_start == std::string_view::npos ? std::string_view() : rest.substr(hash_start);
    const bool query_matches = query == url.search() || (url.search().empty() && query == "?");
    const bool fragment_matches = fragment == url.hash() || (url.hash().empty() && fragment == "#");
    return query_matches && fragment_matches;
}

void check_url(const Url& url, std::string_view input) {
    const std::string& href = url.href();
    check(is_printable_ascii(href), "href is printable ASCII", input, href);
    check(getters_recompose(url), "the getters recompose the href", input, href);
    check(!url.scheme().empty(), "the scheme is not empty", input, href);

    // Parsing the serialisation again must give the same URL: the serialisation is what gets
    // stored, sent and compared.
    const std::optional<Url> reparsed = Url::parse(href);
    check(reparsed.has_value(), "the href parses again", input, href);
    check(reparsed->href() == href, "parsing the href is idempotent", input,
          href + " became " + reparsed->href());
    check(reparsed->origin() == url.origin(), "the origin survives reparsing", input, href);
    check(vessaro::is_valid_absolute_url(href), "the href is a valid absolute URL", input, href);

    const std::string origin = url.origin();
    check(origin == "null" || is_printable_ascii(origin), "the origin is ASCII", input, origin);

    // Resolving a fragment against a URL must work for any URL.
    const std::optional<Url> fragment = Url::parse("#x", &url);
    check(fragment.has_value(), "a fragment resolves against any URL", input, href);
}

const Url& base_url(size_t index);

// A serialised URL is absolute, so every base must leave it unchanged.
void check_independent_of_base(const Url& url, std::string_view input) {
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<Url> resolved = Url::parse(url.href(), &base_url(i));
        check(resolved.has_value() && resolved->href() == url.href(),
              "a serialised URL resolves to itself against any base", input,
              url.href() + " became " + (resolved ? resolved->href() : std::string("failure")));
    }
}

const Url& base_url(size_t index) {
    static const Url kBases[] = {
        *Url::parse("https://user:pass@example.org:8080/a/b/c?q=1#frag"),
        *Url::parse("file:///C:/dir/file.txt"),
        *Url::parse("sc://host/a/b"),
        *Url::parse("mailto:someone@example.org"),
    };
    return kBases[index];
}

}  // namespace

namespace vessaro::fuzz {

int url_one_input(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    if (const std::optional<Url> url = Url::parse(input)) {
        check_url(*url, input);
        check_independent_of_base(*url, input);
    }
    for (size_t i = 0; i < 4; ++i) {
        if (const std::optional<Url> url = Url::parse(input, &base_url(i))) {
            check_url(*url, input);
        }
    }

    const std::optional<std::string> lenient = vessaro::domain_to_ascii(input);
    if (lenient) {
        for (const char c : *lenient) {
            const auto byte = static_cast<unsigned char>(c);
            check(byte < 0x80 && !(c >= 'A' && c <= 'Z'), "domain_to_ascii returns lowercase ASCII",
                  input, *lenient);
        }
    }
    const std::optional<std::string> strict = vessaro::domain_to_ascii(input, true);
    if (strict) {
        check(lenient.has_value(), "what passes strictly passes leniently", input, *strict);
    }
    (void)vessaro::utf8_percent_encode(input, vessaro::PercentEncodeSet::Component);
    (void)vessaro::percent_decode(input);
    return 0;
}

}  // namespace vessaro::fuzz
