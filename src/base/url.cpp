// The URL parser's state machine, the URL serialiser, and the accessors.

#include "base/url.h"

#include <cstddef>
#include <utility>

#include "base/url_internal.h"

namespace vessaro {

namespace {

using url_internal::append_percent_encoded;
using url_internal::ascii_lower;
using url_internal::is_ascii_alpha;
using url_internal::is_ascii_alphanumeric;
using url_internal::is_ascii_digit;

// Stands for the end of the input in the state machine, after the last byte.
constexpr int kEof = -1;

struct SpecialScheme {
    std::string_view name;
    std::optional<uint16_t> default_port;
};

constexpr SpecialScheme kSpecialSchemes[] = {
    {"ftp", 21}, {"file", std::nullopt}, {"http", 80}, {"https", 443}, {"ws", 80}, {"wss", 443},
};

const SpecialScheme* find_special_scheme(std::string_view scheme) {
    for (const SpecialScheme& special : kSpecialSchemes) {
        if (special.name == scheme) {
            return &special;
        }
    }
    return nullptr;
}

bool is_c0_control_or_space(char c) {
    return static_cast<unsigned char>(c) <= 0x20;
}

bool is_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
    return is_windows_drive_letter(text) && text[1] == ':';
}

// Whether `text` begins with a drive letter that stands alone as a path segment ("c:", "c:/x"
// but not "c:x"); file URLs treat such a segment as the root of the path.
bool starts_with_windows_drive_letter(std::string_view text) {
    if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) {
        return false;
    }
    return text.size() == 2 || text[2] == '/' || text[2] == '\\' || text[2] == '?' ||
           text[2] == '#';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i])) {
            return false;
        }
    }
    return true;
}

// "%2e" is a dot too: percent-encoding a dot must not smuggle a segment past normalisation.
bool is_single_dot_segment(std::string_view segment) {
    return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

bool is_double_dot_segment(std::string_view segment) {
    return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") ||
           equals_ignoring_ascii_case(segment, "%2e.") ||
           equals_ignoring_ascii_case(segment, "%2e%2e");
}

// Prepares raw input the way every browser does before parsing: invalid UTF-8 becomes U+FFFD,
// leading and trailing C0 controls and spaces go, and tabs and newlines anywhere go, so that
// URLs wrapped across lines in markup still work.
std::string prepare_input(std::string_view raw) {
    const std::string text = url_internal::sanitize_utf8(raw);
    std::string_view trimmed = text;
    while (!trimmed.empty() && is_c0_control_or_space(trimmed.front())) {
        trimmed.remove_prefix(1);
    }
    while (!trimmed.empty() && is_c0_control_or_space(trimmed.back())) {
        trimmed.remove_suffix(1);
    }
    std::string output;
    output.reserve(trimmed.size());
    for (const char c : trimmed) {
        if (c != '\t' && c != '\n' && c != '\r') {
            output.push_back(c);
        }
    }
    return output;
}

enum class State {
    SchemeStart,
    Scheme,
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    Host,
    Port,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
};

}  // namespace

// Runs the parser's state machine over prepared input. The machine works on bytes: every
// character it branches on is ASCII, and UTF-8 sequences pass through byte by byte into the
// percent-encoders, which encode every non-ASCII byte.
class UrlParser {
public:
    UrlParser(std::string input, const Url* base) : m_input(std::move(input)), m_base(base) {}

    std::optional<Url> run();

private:
    // The byte at `m_pointer`, or kEof past the end.
    int current() const {
        return m_pointer < size() ? static_cast<unsigned char>(m_input[index(m_pointer)]) : kEof;
    }
    std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(m_input.size()); }
    static size_t index(std::ptrdiff_t pointer) { return static_cast<size_t>(pointer); }
    // The input after the current byte.
    std::string_view remaining() const {
        const std::ptrdiff_t start = m_pointer + 1;
        return start >= size() ? std::string_view()
                               : std::string_view(m_input).substr(index(start));
    }
    // The input from the current byte on.
    std::string_view rest() const {
        return m_pointer >= size() ? std::string_view()
                                   : std::string_view(m_input).substr(index(m_pointer));
    }
    void set_scheme(std::string scheme) {
        m_url.m_scheme = std::move(scheme);
        m_special = find_special_scheme(m_url.m_scheme) != nullptr;
    }
    void copy_authority_from_base() {
        m_url.m_username = m_base->m_username;
        m_url.m_password = m_base->m_password;
        m_url.m_host = m_base->m_host;
        m_url.m_port = m_base->m_port;
    }
    // Whether `c` ends an authority, host or port.
    bool ends_authority(int c) const {
        return c == kEof || c == '/' || c == '?' || c == '#' || (m_special && c == '\\');
    }

    // One function per state that needs more than a few lines. Those returning bool return
    // false when the input turns out not to be a URL.
    void scheme_state(int c);
    bool no_scheme_state(int c);
    void relative_state(int c);
    bool authority_state(int c);
    bool host_state(int c);
    bool port_state(int c);
    void file_state(int c);
    void file_slash_state(int c);
    bool file_host_state(int c);
    void path_start_state(int c);
    void path_state(int c);
    void opaque_path_state(int c);

    const std::string m_input;
    const Url* const m_base;
    Url m_url;
    State m_state = State::SchemeStart;
    // Signed, because some states step back before the first byte and the loop steps forward.
    std::ptrdiff_t m_pointer = 0;
    std::string m_buffer;
    bool m_special = false;
    bool m_at_sign_seen = false;
    bool m_inside_brackets = false;
    bool m_password_token_seen = false;
};

std::optional<Url> UrlParser::run() {
    for (;;) {
        const int c = current();
        bool ok = true;
        switch (m_state) {
            case State::SchemeStart:
                if (is_ascii_alpha(c)) {
                    m_buffer.push_back(ascii_lower(static_cast<char>(c)));
                    m_state = State::Scheme;
                } else {
                    m_state = State::NoScheme;
                    --m_pointer;
                }
                break;
            case State::Scheme:
                scheme_state(c);
                break;
            case State::NoScheme:
                ok = no_scheme_state(c);
                break;
            case State::SpecialRelativeOrAuthority:
                if (c == '/' && remaining().starts_with('/')) {
                    m_state = State::SpecialAuthorityIgnoreSlashes;
                    ++m_pointer;
                } else {
                    m_state = State::Relative;
                    --m_pointer;
                }
                break;
            case State::PathOrAuthority:
                if (c == '/') {
                    m_state = State::Authority;
                } else {
                    m_state = State::Path;
                    --m_pointer;
                }
                break;
            case State::Relative:
                relative_state(c);
                break;
            case State::RelativeSlash:
                if (m_special && (c == '/' || c == '\\')) {
                    m_state = State::SpecialAuthorityIgnoreSlashes;
                } else if (c == '/') {
                    m_state = State::Authority;
                } else {
                    copy_authority_from_base();
                    m_state = State::Path;
                    --m_pointer;
                }
                break;
            case State::SpecialAuthoritySlashes:
                // Missing slashes are forgiven: "http:example.com" still has a host.
                m_state = State::SpecialAuthorityIgnoreSlashes;
                if (c == '/' && remaining().starts_with('/')) {
                    ++m_pointer;
                } else {
                    --m_pointer;
                }
                break;
            case State::SpecialAuthorityIgnoreSlashes:
                // Any number of slashes and backslashes may precede the authority.
                if (c != '/' && c != '\\') {
                    m_state = State::Authority;
                    --m_pointer;
                }
                break;
            case State::Authority:
                ok = authority_state(c);
                break;
            case State::Host:
                ok = host_state(c);
                break;
            case State::Port:
                ok = port_state(c);
                break;
            case State::File:
                file_state(c);
                break;
            case State::FileSlash:
                file_slash_state(c);
                break;
            case State::FileHost:
                ok = file_host_state(c);
                break;
            case State::PathStart:
                path_start_state(c);
                break;
            case State::Path:
                path_state(c);
                break;
            case State::OpaquePath:
                opaque_path_state(c);
                break;
            case State::Query:
                if (c == '#') {
                    m_url.m_fragment.emplace();
                    m_state = State::Fragment;
                } else if (c != kEof) {
                    append_percent_encoded(
                        *m_url.m_query, static_cast<unsigned char>(c),
                        m_special ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query);
                }
                break;
            case State::Fragment:
                if (c != kEof) {
                    append_percent_encoded(*m_url.m_fragment, static_cast<unsigned char>(c),
                                           PercentEncodeSet::Fragment);
                }
                break;
        }
        if (!ok) {
            return std::nullopt;
        }
        if (m_pointer >= size()) {
            break;
        }
        ++m_pointer;
    }
    m_url.m_href = m_url.serialize();
    return std::move(m_url);
}

void UrlParser::scheme_state(int c) {
    if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
        m_buffer.push_back(ascii_lower(static_cast<char>(c)));
        return;
    }
    if (c != ':') {
        // Not a scheme after all: read the whole input again as a relative URL.
        m_buffer.clear();
        m_state = State::NoScheme;
        m_pointer = -1;
        return;
    }
    set_scheme(std::exchange(m_buffer, std::string()));
    if (m_url.m_scheme == "file") {
        m_state = State::File;
    } else if (m_special && m_base != nullptr && m_base->m_scheme == m_url.m_scheme) {
        // "http:foo" against an http base is relative to it.
        m_state = State::SpecialRelativeOrAuthority;
    } else if (m_special) {
        m_state = State::SpecialAuthoritySlashes;
    } else if (remaining().starts_with('/')) {
        m_state = State::PathOrAuthority;
        ++m_pointer;
    } else {
        m_url.m_opaque_path = true;
        m_url.m_path.assign(1, std::string());
        m_state = State::OpaquePath;
    }
}

bool UrlParser::no_scheme_state(int c) {
    if (m_base == nullptr || (m_base->m_opaque_path && c != '#')) {
        return false;
    }
    if (m_base->m_opaque_path) {
        // Only a fragment can be resolved against a URL like "mailto:x".
        set_scheme(m_base->m_scheme);
        m_url.m_path = m_base->m_path;
        m_url.m_opaque_path = true;
        m_url.m_query = m_base->m_query;
        m_url.m_fragment.emplace();
        m_state = State::Fragment;
    } else {
        m_state = m_base->m_scheme == "file" ? State::File : State::Relative;
        --m_pointer;
    }
    return true;
}

void UrlParser::relative_state(int c) {
    set_scheme(m_base->m_scheme);
    if (c == '/' || (m_special && c == '\\')) {
        m_state = State::RelativeSlash;
        return;
    }
    copy_authority_from_base();
    m_url.m_path = m_base->m_path;
    m_url.m_query = m_base->m_query;
    if (c == '?') {
        m_url.m_query.emplace();
        m_state = State::Query;
    } else if (c == '#') {
        m_url.m_fragment.emplace();
        m_state = State::Fragment;
    } else if (c != kEof) {
        m_url.m_query.reset();
        m_url.shorten_path();
        m_state = State::Path;
        --m_pointer;
    }
}

bool UrlParser::authority_state(int c) {
    if (c == '@') {
        // Only the last "@" ends the userinfo; earlier ones belong to it, encoded.
        if (m_at_sign_seen) {
            m_buffer.insert(0, "%40");
        }
        m_at_sign_seen = true;
        for (const char byte : m_buffer) {
            if (byte == ':' && !m_password_token_seen) {
                m_password_token_seen = true;
                continue;
            }
            append_percent_encoded(m_password_token_seen ? m_url.m_password : m_url.m_username,
                                   static_cast<unsigned char>(byte), PercentEncodeSet::Userinfo);
        }
        m_buffer.clear();
    } else if (ends_authority(c)) {
        // A userinfo without a host would not survive serialising and parsing again.
        if (m_at_sign_seen && m_buffer.empty()) {
            return false;
        }
        m_pointer -= static_cast<std::ptrdiff_t>(m_buffer.size()) + 1;
        m_buffer.clear();
        m_state = State::Host;
    } else {
        m_buffer.push_back(static_cast<char>(c));
    }
    return true;
}

bool UrlParser::host_state(int c) {
    if (c == ':' && !m_inside_brackets) {
        if (m_buffer.empty()) {
            return false;
        }
        std::optional<std::string> host = url_internal::parse_host(m_buffer, m_special);
        if (!host) {
            return false;
        }
        m_url.m_host = std::move(host);
        m_buffer.clear();
        m_state = State::Port;
    } else if (ends_authority(c)) {
        --m_pointer;
        if (m_special && m_buffer.empty()) {
            return false;
        }
        std::optional<std::string> host = url_internal::parse_host(m_buffer, m_special);
        if (!host) {
            return false;
        }
        m_url.m_host = std::move(host);
        m_buffer.clear();
        m_state = State::PathStart;
    } else {
        if (c == '[') {
            m_inside_brackets = true;
        } else if (c == ']') {
            m_inside_brackets = false;
        }
        m_buffer.push_back(static_cast<char>(c));
    }
    return true;
}

bool UrlParser::port_state(int c) {
    if (is_ascii_digit(c)) {
        m_buffer.push_back(static_cast<char>(c));
        return true;
    }
    if (!ends_authority(c)) {
        return false;
    }
    if (!m_buffer.empty()) {
        uint32_t port = 0;
        for (const char digit : m_buffer) {
            port = port * 10 + static_cast<uint32_t>(digit - '0');
            if (port > 0xFFFF) {
                return false;
            }
        }
        const SpecialScheme* special = find_special_scheme(m_url.m_scheme);
        if (special != nullptr && special->default_port == port) {
            m_url.m_port.reset();
        } else {
            m_url.m_port = static_cast<uint16_t>(port);
        }
        m_buffer.clear();
    }
    m_state = State::PathStart;
    --m_pointer;
    return true;
}

void UrlParser::file_state(int c) {
    set_scheme("file");
    m_url.m_host.emplace();
    if (c == '/' || c == '\\') {
        m_state = State::FileSlash;
        return;
    }
    if (m_base == nullptr || m_base->m_scheme != "file") {
        m_state = State::Path;
        --m_pointer;
        return;
    }
    m_url.m_host = m_base->m_host;
    m_url.m_path = m_base->m_path;
    m_url.m_query = m_base->m_query;
    if (c == '?') {
        m_url.m_query.emplace();
        m_state = State::Query;
    } else if (c == '#') {
        m_url.m_fragment.emplace();
        m_state = State::Fragment;
    } else if (c != kEof) {
        m_url.m_query.reset();
        // A relative path starting with a drive letter replaces the base path entirely.
        if (starts_with_windows_drive_letter(rest())) {
            m_url.m_path.clear();
        } else {
            m_url.shorten_path();
        }
        m_state = State::Path;
        --m_pointer;
    }
}

void UrlParser::file_slash_state(int c) {
    if (c == '/' || c == '\\') {
        m_state = State::FileHost;
        return;
    }
    if (m_base != nullptr && m_base->m_scheme == "file") {
        m_url.m_host = m_base->m_host;
        // "/x" against "file:///C:/y" stays on drive C:.
        if (!starts_with_windows_drive_letter(rest()) && !m_base->m_path.empty() &&
            is_normalized_windows_drive_letter(m_base->m_path[0])) {
            m_url.m_path.push_back(m_base->m_path[0]);
        }
    }
    m_state = State::Path;
    --m_pointer;
}

bool UrlParser::file_host_state(int c) {
    if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
        m_buffer.push_back(static_cast<char>(c));
        return true;
    }
    --m_pointer;
    if (is_windows_drive_letter(m_buffer)) {
        // "file://c:/" names a drive, not a host; the buffer becomes the first path segment.
        m_state = State::Path;
    } else if (m_buffer.empty()) {
        m_url.m_host.emplace();
        m_state = State::PathStart;
    } else {
        std::optional<std::string> host = url_internal::parse_host(m_buffer, true);
        if (!host) {
            return false;
        }
        if (*host == "localhost") {
            host->clear();
        }
        m_url.m_host = std::move(host);
        m_buffer.clear();
        m_state = State::PathStart;
    }
    return true;
}

void UrlParser::path_start_state(int c) {
    if (m_special) {
        m_state = State::Path;
        if (c != '/' && c != '\\') {
            --m_pointer;
        }
    } else if (c == '?') {
        m_url.m_query.emplace();
        m_state = State::Query;
    } else if (c == '#') {
        m_url.m_fragment.emplace();
        m_state = State::Fragment;
    } else if (c != kEof) {
        m_state = State::Path;
        if (c != '/') {
            --m_pointer;
        }
    }
}

void UrlParser::path_state(int c) {
    const bool is_slash = c == '/' || (m_special && c == '\\');
    if (c != kEof && !is_slash && c != '?' && c != '#') {
        append_percent_encoded(m_buffer, static_cast<unsigned char>(c), PercentEncodeSet::Path);
        return;
    }
    if (is_double_dot_segment(m_buffer)) {
        m_url.shorten_path();
        // "/a/.." ends in a slash ("/"), not in nothing.
        if (!is_slash) {
            m_url.m_path.emplace_back();
        }
    } else if (is_single_dot_segment(m_buffer)) {
        if (!is_slash) {
            m_url.m_path.emplace_back();
        }
    } else {
        if (m_url.m_scheme == "file" && m_url.m_path.empty() && is_windows_drive_letter(m_buffer)) {
            m_buffer[1] = ':';
        }
        m_url.m_path.push_back(std::move(m_buffer));
    }
    m_buffer.clear();
    if (c == '?') {
        m_url.m_query.emplace();
        m_state = State::Query;
    } else if (c == '#') {
        m_url.m_fragment.emplace();
        m_state = State::Fragment;
    }
}

void UrlParser::opaque_path_state(int c) {
    std::string& path = m_url.m_path[0];
    if (c == '?') {
        m_url.m_query.emplace();
        m_state = State::Query;
    } else if (c == '#') {
        m_url.m_fragment.emplace();
        m_state = State::Fragment;
    } else if (c == ' ') {
        // A space right before the query or fragment is encoded, so that the path never ends
        // in a space that would be lost when the URL is serialised and parsed again.
        const std::string_view after = remaining();
        if (after.starts_with('?') || after.starts_with('#')) {
            path += "%20";
        } else {
            path.push_back(' ');
        }
    } else if (c != kEof) {
        append_percent_encoded(path, static_cast<unsigned char>(c), PercentEncodeSet::C0Control);
    }
}

// ---- Url -----------------------------------------------------------------------------------

std::optional<Url> Url::parse(std::string_view input, const Url* base) {
    return UrlParser(prepare_input(input), base).run();
}

void Url::shorten_path() {
    if (m_scheme == "file" && m_path.size() == 1 && is_normalized_windows_drive_letter(m_path[0])) {
        return;
    }
    if (!m_path.empty()) {
        m_path.pop_back();
    }
}

std::string Url::serialize() const {
    std::string output = m_scheme;
    output.push_back(':');
    if (m_host) {
        output += "//";
        if (!m_username.empty() || !m_password.empty()) {
            output += m_username;
            if (!m_password.empty()) {
                output.push_back(':');
                output += m_password;
            }
            output.push_back('@');
        }
        output += *m_host;
        if (m_port) {
            output.push_back(':');
            output += std::to_string(*m_port);
        }
    }
    // Without a host, a path starting with an empty segment would read back as a host
    // ("web+demo:/.//not-a-host/"), so "/." keeps it a path.
    if (!m_host && !m_opaque_path && m_path.size() > 1 && m_path[0].empty()) {
        output += "/.";
    }
    output += pathname();
    if (m_query) {
        output.push_back('?');
        output += *m_query;
    }
    if (m_fragment) {
        output.push_back('#');
        output += *m_fragment;
    }
    return output;
}

std::string Url::protocol() const {
    return m_scheme + ":";
}

std::string Url::host() const {
    if (!m_host) {
        return std::string();
    }
    if (!m_port) {
        return *m_host;
    }
    return *m_host + ":" + std::to_string(*m_port);
}

std::string Url::hostname() const {
    return m_host.value_or(std::string());
}

std::string Url::pathname() const {
    if (m_opaque_path) {
        return m_path.empty() ? std::string() : m_path[0];
    }
    std::string output;
    for (const std::string& segment : m_path) {
        output.push_back('/');
        output += segment;
    }
    return output;
}

std::string Url::search() const {
    if (!m_query || m_query->empty()) {
        return std::string();
    }
    return "?" + *m_query;
}

std::string Url::hash() const {
    if (!m_fragment || m_fragment->empty()) {
        return std::string();
    }
    return "#" + *m_fragment;
}

bool Url::is_special() const {
    return find_special_scheme(m_scheme) != nullptr;
}

std::string Url::origin() const {
    if (m_scheme == "blob") {
        // A blob: URL created by a page carries that page's URL in its path, and with it the
        // page's origin. Only web origins are passed on; anything else stays opaque.
        const std::optional<Url> inner = Url::parse(pathname());
        if (inner && (inner->m_scheme == "http" || inner->m_scheme == "https")) {
            return inner->origin();
        }
        return "null";
    }
    if (m_scheme == "http" || m_scheme == "https" || m_scheme == "ws" || m_scheme == "wss" ||
        m_scheme == "ftp") {
        std::string output = m_scheme + "://" + m_host.value_or(std::string());
        if (m_port) {
            output.push_back(':');
            output += std::to_string(*m_port);
        }
        return output;
    }
    // file: URLs and all non-special schemes get a fresh opaque origin each time.
    return "null";
}

bool is_valid_absolute_url(std::string_view input) {
    return Url::parse(input).has_value();
}

}  // namespace vessaro
