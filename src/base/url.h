#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vessaro {

// The browser's one URL parser. It follows the WHATWG URL Standard's basic URL parser, so the
// URLs that native code sees resolve, compare and serialise exactly as the web content that
// produced them expects.
//
// Input is UTF-8. Bytes that do not form valid UTF-8 are read as U+FFFD, as a decoder would,
// so any byte string can be handed in: it either parses or fails, and never crashes.

// The sets of characters that are percent-encoded in each part of a URL. Every set contains the
// C0 controls and everything above U+007E; the others add the ASCII characters that would be
// misread in that part.
enum class PercentEncodeSet {
    C0Control,     // Opaque paths and opaque hosts.
    Fragment,      // Adds space, ", <, > and `.
    Query,         // Adds space, ", #, < and > (queries of non-special URLs).
    SpecialQuery,  // Query, plus ' (queries of http, https, ws, wss, ftp and file URLs).
    Path,          // Query, plus ?, ^, `, { and }.
    Userinfo,      // Path, plus /, :, ;, =, @, [ to ^, and |.
    Component,     // Userinfo, plus $ to &, + and ,: what encodeURIComponent() escapes.
};

// Percent-encodes every UTF-8 byte of `input` whose character is in `set`. Invalid UTF-8 is
// first replaced by U+FFFD.
std::string utf8_percent_encode(std::string_view input, PercentEncodeSet set);

// Replaces each "%" followed by two hex digits with the byte they spell. The result is a byte
// string and need not be valid UTF-8.
std::string percent_decode(std::string_view input);

// A parsed URL. Instances only come from `parse`, so every Url is valid, and its parts are
// stored already serialised.
class Url {
public:
    // Parses `input`, resolving it against `base` when that is given. Returns nothing when
    // the input is not a URL (or not one relative to `base`).
    static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

    // The whole URL, serialised. Parsing it again gives the same URL.
    const std::string& href() const { return m_href; }

    // The scheme in lower case, without the ":" ("https").
    std::string_view scheme() const { return m_scheme; }
    // The scheme followed by ":" ("https:").
    std::string protocol() const;
    // The percent-encoded user name and password, empty when absent.
    std::string_view username() const { return m_username; }
    std::string_view password() const { return m_password; }
    // The serialised host followed by ":" and the port when there is one; empty without host.
    std::string host() const;
    // The serialised host: a domain in ASCII, dotted-decimal IPv4, or IPv6 in brackets.
    std::string hostname() const;
    // The port, absent when the URL has none or it is the scheme's default port.
    std::optional<uint16_t> port() const { return m_port; }
    // The serialised path ("/a/b"); for URLs with an opaque path, that path ("text/plain,hi").
    std::string pathname() const;
    // "?" and the query, or empty when the query is absent or empty.
    std::string search() const;
    // "#" and the fragment, or empty when the fragment is absent or empty.
    std::string hash() const;

    // Whether the scheme is one of ftp, file, http, https, ws and wss, which get a host, a
    // hierarchical path and backslash-as-slash treatment.
    bool is_special() const;
    // Whether the URL has a host, including the empty host of "file:///".
    bool has_host() const { return m_host.has_value(); }
    // Whether the path is one opaque string ("mailto:x@example.com") rather than segments.
    bool has_opaque_path() const { return m_opaque_path; }

    // The ASCII serialisation of the URL's origin: "scheme://host[:port]" for http, https,
    // ws, wss and ftp URLs, the origin of the inner URL for blob: URLs whose path is an http
    // or https URL, and "null" for every other (opaque) origin.
    std::string origin() const;

    // Two URLs are equal when their serialisations are.
    bool operator==(const Url& other) const { return m_href == other.m_href; }

private:
    friend class UrlParser;

    Url() = default;

    // Removes the last path segment, keeping a lone Windows drive letter of a file URL.
    void shorten_path();
    std::string serialize() const;

    std::string m_href;
    std::string m_scheme;
    std::string m_username;
    std::string m_password;
    // The serialised host; absent for URLs without one, empty for the empty host.
    std::optional<std::string> m_host;
    std::optional<uint16_t> m_port;
    // The path segments, or for an opaque path its one string.
    std::vector<std::string> m_path;
    bool m_opaque_path = false;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

// Converts a domain to its ASCII form through IDNA (UTS #46, non-transitional) with the URL
// Standard's settings. ASCII domains are only lowercased unless `be_strict` asks for the full
// checks, including the STD3 character rules and DNS length limits. Returns nothing on failure.
std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict = false);

// Whether `input` parses as a URL on its own, without a base.
bool is_valid_absolute_url(std::string_view input);

}  // namespace vessaro
