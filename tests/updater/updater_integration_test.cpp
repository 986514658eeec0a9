// The updater over real HTTP: a loopback server serves the release manifest and the new
// executable, and the service checks, downloads, verifies and installs into a temporary
// directory. The browser runs in the same process, so the chrome's own route to the service
// (the shell's updater operations) is exercised too.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>

#include "base/app_info.h"
#include "base/config.h"
#include "base/file_util.h"
#include "shell/http.h"
#include "support/browser_harness.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"
#include "test_signer.h"
#include "updater/installer.h"
#include "updater/updater.h"

namespace vessaro::test {
namespace {

using updater::test::TestSigner;

// The literal is split because a hex escape takes as many hex digits as follow, and the E of ELF
// would be read as a third one. The whole is 20 bytes long.
constexpr const char* kArtifact =
    "\x7f"
    "ELF the new program";

// The service the chrome reaches through the shell. It starts empty (no update) because the
// loopback server's address is known only once the browser runs; a test then puts a real
// service behind it.
class SwitchableUpdater final : public shell::UpdaterService {
public:
    // A null service puts the empty state back.
    void use(std::shared_ptr<shell::UpdaterService> service) {
        std::lock_guard lock(m_mutex);
        m_service = std::move(service);
    }
    Result<Json> check() override {
        auto service = current();
        return service ? service->check() : Result<Json>(Json(nullptr));
    }
    Result<void> download_and_install() override {
        auto service = current();
        return service ? service->download_and_install()
                       : Result<void>(Error{"no update is available: check for one first"});
    }

private:
    // Copies the pointer under the lock, so that check() and download_and_install() make their
    // calls without holding it: a slow download does not block use(), and a service swapped out
    // meanwhile lives until the call ends.
    std::shared_ptr<shell::UpdaterService> current() {
        std::lock_guard lock(m_mutex);
        return m_service;
    }
    std::mutex m_mutex;
    std::shared_ptr<shell::UpdaterService> m_service;
};

// The program the browser's own set-up would start again on "Restart to apply".
std::filesystem::path& relaunch_path() {
    // The set-up callback in main writes this and the Relaunch test reads it. A function-local
    // static is made on first use, so no order of initialisation between files matters.
    static std::filesystem::path path;
    return path;
}

const std::shared_ptr<SwitchableUpdater>& chrome_updater() {
    // One instance serves the whole process: main hands it to the browser's set-up, and the chrome
    // test reaches the same object here to swap the service behind it.
    static const auto instance = std::make_shared<SwitchableUpdater>();
    return instance;
}

std::string manifest(const std::string& version, const std::string& url,
                     const std::string& signature_text) {
    Json platforms = Json::object();
    // The entry is filed under the key of the build under test, and the signature goes in as
    // Base64 of the whole signature text, the form parse_manifest decodes.
    platforms[updater::platform_key()] = {
        {"url", url}, {"signature", updater::test::encode_base64(signature_text)}};
    return Json{{"version", version},
                {"notes", "Faster tabs."},
                {"pub_date", "2025-01-31T12:00:00Z"},
                {"platforms", platforms}}
        .dump();
}

LoopbackServer::Response body(std::string content, std::string type = "application/json") {
    return LoopbackServer::Response{200, std::move(type), std::move(content), {}};
}

class UpdaterOverHttp : public ::testing::Test {
protected:
    UpdaterOverHttp() {
        // Uses EXPECT because ASSERT returns from the function and cannot stand in a constructor.
        // Tests of a refused install look for this "old program" afterwards to see that the target
        // was not touched.
        EXPECT_TRUE(replace_file(target(), m_dir.path() / "seed", "old program"));
        m_server.set("/vessaro-1.2.3", body(kArtifact, "application/octet-stream"));
        serve_manifest("1.2.3", release_signature());
    }

    std::string release_signature() const {
        // The signed trusted comment names version 1.2.3 and this platform, so a manifest whose
        // build is to be installed has to announce that same version.
        return m_signer.sign_release(kArtifact, "1.2.3", updater::platform_key());
    }

    void serve_manifest(const std::string& version, const std::string& signature_text) {
        // The URL stays the same whatever version is announced, because the constructor serves the
        // artifact under this one path.
        m_server.set("/latest.json",
                     body(manifest(version, m_server.url("/vessaro-1.2.3"), signature_text)));
    }

    std::filesystem::path target() const { return m_dir.path() / "vessaro"; }

    updater::UpdaterSettings settings() const {
        updater::UpdaterSettings settings;
        settings.endpoint = m_server.url("/latest.json");
        settings.public_key = m_signer.public_key_setting();
        // The tests that expect an update rely on kVersion being lower than 1.2.3.
        settings.current_version = std::string(kVersion);
        settings.platform = updater::platform_key();
        settings.install_path = target();
        // The loopback server speaks plain http, which only the development switch allows.
        settings.allow_loopback_http = true;
        return settings;
    }

    TempDir m_dir;
    TestSigner m_signer;
    LoopbackServer m_server;
};

TEST_F(UpdaterOverHttp, ChecksTheEndpointAndInstallsASignedUpdate) {
    auto service = updater::make_updater(settings(), shell::make_http());
    // check() has to come first and on the same service, which remembers the update it found:
    // download_and_install() takes no argument, and the request list below holds the manifest only
    // once.
    auto update = service->check();
    ASSERT_TRUE(update) << update.error();
    EXPECT_EQ((*update)["version"], "1.2.3");
    EXPECT_EQ((*update)["date"], "2025-01-31T12:00:00Z");
    EXPECT_EQ((*update)["body"], "Faster tabs.");

    auto installed = service->download_and_install();
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_file(target()), kArtifact);
    EXPECT_EQ(std::filesystem::status(target()).permissions() & std::filesystem::perms::all,
              static_cast<std::filesystem::perms>(0755));
    EXPECT_EQ(m_server.requested_paths(),
              (std::vector<std::string>{"/latest.json", "/vessaro-1.2.3"}));
}

TEST_F(UpdaterOverHttp, InstallsNothingWhenTheSignatureDoesNotVerify) {
    // This replaces the body set by the constructor, while the manifest still carries the
    // signature of the unaltered artifact. check() succeeds all the same, because the content is
    // fetched and verified only on installing.
    m_server.set("/vessaro-1.2.3", body(std::string(kArtifact) + " with a backdoor"));
    auto service = updater::make_updater(settings(), shell::make_http());
    ASSERT_TRUE(service->check());
    auto installed = service->download_and_install();
    ASSERT_FALSE(installed);
    EXPECT_EQ(
        installed.error(),
        "the update's signature is not valid: the signature does not match the update's content");
    EXPECT_EQ(read_file(target()), "old program");
    EXPECT_EQ(m_dir.entries(), std::vector<std::string>{"vessaro"});
}

TEST_F(UpdaterOverHttp, ReportsNoUpdateWithoutAnEndpoint) {
    auto config = settings();
    config.endpoint.clear();
    auto update = updater::make_updater(config, shell::make_http())->check();
    ASSERT_TRUE(update) << update.error();
    EXPECT_EQ(*update, nullptr);
    // An empty endpoint means "no update" and not an error; the empty request list shows that the
    // server was not asked.
    EXPECT_TRUE(m_server.requested_paths().empty());
}

TEST_F(UpdaterOverHttp, ReportsNoUpdateWhenTheReleaseIsTheRunningOne) {
    // The signature still names 1.2.3, which plays no part here: an equal version is answered with
    // null and nothing is installed.
    serve_manifest(std::string(kVersion), release_signature());
    auto update = updater::make_updater(settings(), shell::make_http())->check();
    ASSERT_TRUE(update) << update.error();
    EXPECT_EQ(*update, nullptr);
}

TEST_F(UpdaterOverHttp, FollowsHttpRedirectsButNoOtherScheme) {
    // /moved.json leads to /latest.json on the same server, so the check ends as if that had been
    // the endpoint. /loop.json points at itself and runs into the redirect limit. /missing.json,
    // used further down, is given no response here and yields the 404.
    m_server.set("/moved.json", {302, "text/plain", "", {{"Location", "/latest.json"}}});
    m_server.set("/elsewhere.json", {302, "text/plain", "", {{"Location", "file:///etc/passwd"}}});
    m_server.set("/loop.json", {307, "text/plain", "", {{"Location", "/loop.json"}}});
    auto config = settings();
    config.endpoint = m_server.url("/moved.json");
    auto update = updater::make_updater(config, shell::make_http())->check();
    ASSERT_TRUE(update) << update.error();
    EXPECT_EQ((*update)["version"], "1.2.3");

    const std::pair<const char*, const char*> refused[] = {
        {"/elsewhere.json",
         "cannot fetch the release manifest: a redirect to something other than an http or https "
         "URL"},
        {"/loop.json", "cannot fetch the release manifest: too many redirects"},
        {"/missing.json", "cannot fetch the release manifest: HTTP status 404"},
    };
    for (const auto& [path, error] : refused) {
        config.endpoint = m_server.url(path);
        auto failed = updater::make_updater(config, shell::make_http())->check();
        ASSERT_FALSE(failed) << path;
        EXPECT_EQ(failed.error(), error);
    }
}

TEST_F(UpdaterOverHttp, RefusesResponsesOverTheLimit) {
    auto config = settings();
    // The manifest's URL, notes and signature alone need more than 64 bytes, so the check itself
    // fails.
    config.manifest_limits.max_bytes = 64;
    auto manifest_check = updater::make_updater(config, shell::make_http())->check();
    ASSERT_FALSE(manifest_check);
    EXPECT_EQ(manifest_check.error(),
              "cannot fetch the release manifest: the response is larger than 64 bytes");

    // Starting again from settings() restores the manifest limit, so the check passes and the
    // download is what meets a limit: 20 bytes of artifact against 8.
    config = settings();
    config.artifact_limits.max_bytes = 8;
    auto service = updater::make_updater(config, shell::make_http());
    ASSERT_TRUE(service->check());
    auto installed = service->download_and_install();
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "cannot download the update: the response is larger than 8 bytes");
    EXPECT_EQ(read_file(target()), "old program");
}

TEST_F(UpdaterOverHttp, RefusesAnEndpointThatIsNotHttps) {
    struct Case {
        std::string endpoint;
        bool allow_loopback_http;
    };
    // The first case has the switch on and is refused all the same: allowing plain http to
    // loopback does not let file URLs through.
    const Case cases[] = {
        {"file:///etc/passwd", true},
        // The release default: even the loopback server is not asked over plain http.
        {m_server.url("/latest.json"), false},
    };
    for (const Case& c : cases) {
        auto config = settings();
        config.endpoint = c.endpoint;
        config.allow_loopback_http = c.allow_loopback_http;
        auto update = updater::make_updater(config, shell::make_http())->check();
        ASSERT_FALSE(update) << c.endpoint;
        EXPECT_EQ(update.error(),
                  "cannot fetch the release manifest: the updater fetches only https URLs: " +
                      c.endpoint);
    }
    // Neither case reached the server, so the refusal comes before a request is sent.
    EXPECT_TRUE(m_server.requested_paths().empty());
}

TEST_F(UpdaterOverHttp, GivesUpOnAServerThatNeverAnswers) {
    // A listening socket that is never accepted from: the kernel completes the connection, and
    // no response ever comes.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // The port stays 0, so bind picks a free one; getsockname below reads it back into the same
    // struct in network byte order, hence the ntohs.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    auto config = settings();
    config.endpoint =
        "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/latest.json";
    // The timeout is one second and the bound below five: a limit that is ignored fails the test,
    // while a slow machine has four seconds to spare.
    config.manifest_limits.timeout = std::chrono::seconds(1);
    const auto started = std::chrono::steady_clock::now();
    auto update = updater::make_updater(config, shell::make_http())->check();
    const auto waited = std::chrono::steady_clock::now() - started;
    ::close(listener);
    // The socket is already closed at this point, because a failing ASSERT returns at once and
    // would leave it open.
    ASSERT_FALSE(update);
    EXPECT_EQ(update.error(), "cannot fetch the release manifest: the request timed out");
    EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST_F(UpdaterOverHttp, ServesTheChromeThroughTheShellsUpdaterOperations) {
    ASSERT_TRUE(wait_for_chrome("main"));
    // The service goes in once the chrome is up and before the script runs. The script awaits the
    // check before it asks for the install, which needs the update that the check found.
    chrome_updater()->use(updater::make_updater(settings(), shell::make_http()));
    auto answer = call_async("main", R"(
        const shell = window.__VESSARO_SHELL__;
        const update = await shell.shell('updater.check', {});
        const installed = await shell.shell('updater.download_and_install', {});
        return JSON.stringify({ update, installed });
    )");
    // Taken out ahead of the ASSERTs: a failing one returns at once, and the browser, which
    // outlives this test, would keep a service whose server and directory are gone.
    chrome_updater()->use(nullptr);
    ASSERT_TRUE(answer) << answer.error();
    ASSERT_TRUE(answer->is_string());
    // A successful install has no value to report and reaches the script as null.
    EXPECT_EQ(
        answer->get<std::string>(),
        R"({"update":{"version":"1.2.3","date":"2025-01-31T12:00:00Z","body":"Faster tabs."},)"
        R"("installed":null})");
    EXPECT_EQ(read_file(target()), kArtifact);
}

// The browser's set-up restarts the file it would install updates to, as resolved at
// start-up, not "/proc/self/exe", which after an update names the old, renamed-over program.
TEST(Relaunch, StartsTheExecutableResolvedAtStartUp) {
    // Three sources have to agree on one path: the running executable, the relaunch path captured
    // in main and the install path from the configuration. If they parted, "Restart to apply"
    // would start a different file from the one the update replaced.
    const auto running = updater::running_executable();
    ASSERT_TRUE(running) << running.error();
    EXPECT_EQ(relaunch_path(), *running);
    EXPECT_EQ(relaunch_path(), updater::settings_from_config(config()).install_path);
    EXPECT_NE(relaunch_path(), "/proc/self/exe");
}

}  // namespace
}  // namespace vessaro::test

int main(int argc, char** argv) {
    using namespace vessaro;
    // The callback reads the relaunch path from the browser's own set-up, so the Relaunch test
    // judges the real value. It also makes the switchable service the set-up's updater, which
    // leaves the chrome without an update until a test calls use().
    return test::run_browser_tests(argc, argv, [](shell::ApplicationSetup& setup) {
        test::relaunch_path() = setup.relaunch_path;
        setup.updater = test::chrome_updater();
    });
}
