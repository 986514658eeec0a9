/*
 * Starts a Node program as a child process, learns its port from the first line it prints, and
 * talks to it over plain loopback sockets. `start_service_standin` must succeed first: it fills
 * the single shared `Standin`, whose port `exchange` connects to. The calls that follow build
 * HTTP/1.0 requests as text and pick the body or the status out of the answer. A document write
 * also makes its own token and turns plain JSON into Firestore's encoding.
 */
#include "support/service_standin.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>

namespace vessaro::test {

namespace {

struct Standin {
    GSubprocess* process = nullptr;
    std::string origin;
    int port = 0;
};

Standin& standin() {
    static Standin instance;
    return instance;
}

}  // namespace

std::string start_service_standin() {
    GError* error = nullptr;
    standin().process = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, "node",
                                         VESSARO_DEVSERVICE, "--port", "0", nullptr);
    if (!standin().process) {
        g_printerr("cannot start the service stand-in: %s\n", error->message);
        g_error_free(error);
        return "";
    }
    GDataInputStream* lines =
        g_data_input_stream_new(g_subprocess_get_stdout_pipe(standin().process));
    // Blocks until the program prints a line, or closes its output without one, which gives null.
    // A failure from here on leaves `process` set, so `stop_service_standin` still has a child to
    // end.
    char* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
    g_object_unref(lines);
    if (!line) {
        return "";
    }
    // With exceptions off, text that is not JSON gives a discarded value, which `is_object` turns
    // down.
    const auto ready = Json::parse(line, nullptr, false);
    g_free(line);
    if (!ready.is_object() || !ready["origin"].is_string()) {
        return "";
    }
    standin().origin = ready["origin"].get<std::string>();
    // An origin ending in ":45123" gives 45123. Searching from the end passes over the colon after
    // the scheme.
    standin().port = std::stoi(standin().origin.substr(standin().origin.rfind(':') + 1));
    return standin().origin;
}

void stop_service_standin() {
    if (standin().process) {
        g_subprocess_send_signal(standin().process, SIGTERM);
        g_subprocess_wait(standin().process, nullptr, nullptr);
        g_object_unref(standin().process);
        // Makes a second stop do nothing.
        standin().process = nullptr;
    }
}

namespace {

// Sends a whole HTTP/1.0 request to the stand-in and answers the whole answer ("" on failure).
std::string exchange(const std::string& request) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(standin().port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // A short write counts as failure and leaves the answer empty.
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
            // Reads until the peer closes the connection or an error ends it; what came before an
            // error is still returned.
            for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) {
                answer.append(buffer, static_cast<size_t>(got));
            }
        }
    }
    close(fd);
    return answer;
}

}  // namespace

std::string service_standin_get(const std::string& path) {
    // HTTP/1.0, so that the answer ends with the connection.
    const std::string answer = exchange("GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    const auto body = answer.find("\r\n\r\n");
    return body == std::string::npos ? "" : answer.substr(body + 4);
}

int service_standin_post(const std::string& path, const std::string& body) {
    const std::string answer = exchange(
        "POST " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n" +
        "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    // "HTTP/1.1 200 OK"
    return answer.size() > 12 && answer.starts_with("HTTP/") ? std::atoi(answer.c_str() + 9) : 0;
}

std::vector<Json> service_standin_log() {
    const auto log = Json::parse(service_standin_get("/log"), nullptr, false);
    std::vector<Json> entries;
    if (log.is_array()) {
        entries.assign(log.begin(), log.end());
    }
    return entries;
}

namespace {

// A value in Firestore's REST encoding.
Json rest_value(const Json& value) {
    if (value.is_null()) {
        return {{"nullValue", nullptr}};
    }
    if (value.is_boolean()) {
        return {{"booleanValue", value}};
    }
    // Tested before `is_number`, which is true for integers too. Integers travel as strings: 7
    // becomes {"integerValue": "7"}.
    if (value.is_number_integer()) {
        return {{"integerValue", std::to_string(value.get<int64_t>())}};
    }
    if (value.is_number()) {
        return {{"doubleValue", value}};
    }
    if (value.is_string()) {
        return {{"stringValue", value}};
    }
    if (value.is_array()) {
        Json values = Json::array();
        for (const auto& item : value) {
            values.push_back(rest_value(item));
        }
        return {{"arrayValue", {{"values", values}}}};
    }
    // Only objects are left. Starting from an empty object keeps `fields` an object, not null,
    // when there are no members.
    Json fields = Json::object();
    for (const auto& [key, item] : value.items()) {
        fields[key] = rest_value(item);
    }
    return {{"mapValue", {{"fields", fields}}}};
}

// The URL-safe alphabet without padding, as the parts of a JWT need: "a" encodes to "YQ==" and
// leaves as "YQ".
std::string base64url(const std::string& text) {
    gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(text.data()), text.size());
    std::string out(encoded);
    g_free(encoded);
    for (char& c : out) {
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    }
    while (!out.empty() && out.back() == '=') {
        out.pop_back();
    }
    return out;
}

}  // namespace

int service_standin_write_document(const std::string& path, const Json& fields) {
    // users/UID/...: an unsigned emulator ID token of that uid, as the stand-in reads them.
    const auto uid_end = path.find('/', 6);
    // "users/ann/x" has its second slash at 9, so 3 characters from 6 give "ann". Without that
    // slash the uid is empty, and a path shorter than six characters throws.
    const std::string uid = path.substr(6, uid_end == std::string::npos ? 0 : uid_end - 6);
    const auto now = static_cast<int64_t>(std::time(nullptr));
    const Json claims = {{"iss", "https://securetoken.google.com/demo-vessaro"},
                         {"aud", "demo-vessaro"},
                         {"user_id", uid},
                         {"sub", uid},
                         {"iat", now},
                         {"exp", now + 3600}};
    // The token ends in a dot because its signature part is empty, in keeping with "alg" being
    // "none".
    const std::string token =
        base64url(R"({"alg":"none","typ":"JWT"})") + "." + base64url(to_json_text(claims)) + ".";
    const std::string name = "projects/demo-vessaro/databases/(default)/documents/" + path;
    // `rest_value` wraps the object as a map value, while a document takes the bare fields inside,
    // so `fields` must be an object.
    const std::string body = to_json_text(Json{
        {"writes", Json::array({{{"update",
                                  {{"name", name},
                                   {"fields", rest_value(fields)["mapValue"]["fields"]}}}}})}});
    const std::string answer = exchange(
        "POST /v1/projects/demo-vessaro/databases/(default)/documents:commit HTTP/1.0\r\n"
        "Host: 127.0.0.1\r\nContent-Type: application/json\r\nAuthorization: Bearer " +
        token + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    return answer.size() > 12 && answer.starts_with("HTTP/") ? std::atoi(answer.c_str() + 9) : 0;
}

}  // namespace vessaro::test
