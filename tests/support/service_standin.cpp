#include "support/service_standin.h"

#include <arpa/inet.h>
#include <gio/gio.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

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
    char* line = g_data_input_stream_read_line(lines, nullptr, nullptr, nullptr);
    g_object_unref(lines);
    if (!line) {
        return "";
    }
    const auto ready = Json::parse(line, nullptr, false);
    g_free(line);
    if (!ready.is_object() || !ready["origin"].is_string()) {
        return "";
    }
    standin().origin = ready["origin"].get<std::string>();
    standin().port = std::stoi(standin().origin.substr(standin().origin.rfind(':') + 1));
    return standin().origin;
}

void stop_service_standin() {
    if (standin().process) {
        g_subprocess_send_signal(standin().process, SIGTERM);
        g_subprocess_wait(standin().process, nullptr, nullptr);
        g_object_unref(standin().process);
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
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char buffer[4096];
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

}  // namespace vessaro::test
