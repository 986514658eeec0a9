// The service over a fake network: no endpoint means no update and no request, a greater
// version is offered and installed only after its signature verifies, and every failure is a
// sentence that leaves the installed program untouched.

#include "updater/updater.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "base/app_info.h"
#include "base/file_util.h"
#include "expected_platform.h"
#include "support/temp_dir.h"
#include "test_signer.h"

namespace vessaro::updater {
namespace {

using test::TestSigner;
using vessaro::test::TempDir;

constexpr const char* kManifestUrl = "https://updates.example.com/latest.json";
constexpr const char* kArtifactUrl = "https://updates.example.com/vessaro-1.2.3";
constexpr const char* kArtifact =
    "\x7f"
    "ELF the new program";

class FakeFetcher final : public shell::Http {
public:
    struct State {
        std::mutex mutex;
        std::map<std::string, std::string> bodies;
        std::vector<std::string> requested;
    };

    explicit FakeFetcher(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    Result<std::string> get(const std::string& url, const shell::HttpLimits& limits) override {
        std::lock_guard lock(m_state->mutex);
        m_state->requested.push_back(url);
        auto found = m_state->bodies.find(url);
        if (found == m_state->bodies.end()) {
            return Error{"HTTP status 404"};
        }
        if (found->second.size() > limits.max_bytes) {
            return Error{"the response is too large"};
        }
        return found->second;
    }

private:
    std::shared_ptr<State> m_state;
};

std::string manifest(const std::string& version, const std::string& signature_text) {
    return Json{{"version", version},
                {"notes", "Faster tabs."},
                {"pub_date", "2025-01-31T12:00:00Z"},
                {"platforms",
                 {{"linux-x86_64",
                   {{"url", kArtifactUrl}, {"signature", test::encode_base64(signature_text)}}}}}}
        .dump();
}

class UpdaterTest : public ::testing::Test {
protected:
    UpdaterTest() {
        write_old_program();
        serve(kManifestUrl, manifest("1.2.3", m_signer.sign(kArtifact)));
        serve(kArtifactUrl, kArtifact);
    }

    void serve(const std::string& url, std::string body) {
        std::lock_guard lock(m_network->mutex);
        m_network->bodies[url] = std::move(body);
    }
    std::vector<std::string> requested() {
        std::lock_guard lock(m_network->mutex);
        return m_network->requested;
    }
    void write_old_program() {
        ASSERT_TRUE(replace_file(target(), m_dir.path() / "seed", "old program"));
    }

    std::filesystem::path target() const { return m_dir.path() / "vessaro"; }

    UpdaterSettings settings() const {
        UpdaterSettings settings;
        settings.endpoint = kManifestUrl;
        settings.public_key = m_signer.public_key_setting();
        settings.current_version = "0.0.9";
        settings.platform = "linux-x86_64";
        settings.install_path = target();
        return settings;
    }

    std::unique_ptr<Updater> make(UpdaterSettings settings) {
        return std::make_unique<Updater>(std::move(settings),
                                         std::make_shared<FakeFetcher>(m_network));
    }
    std::unique_ptr<Updater> make() { return make(settings()); }

    TempDir m_dir;
    TestSigner m_signer;
    std::shared_ptr<FakeFetcher::State> m_network = std::make_shared<FakeFetcher::State>();
};

TEST_F(UpdaterTest, ReportsNoUpdateWithoutAnEndpointAndAsksNobody) {
    auto config = settings();
    config.endpoint.clear();
    auto updater = make(config);
    auto update = updater->check();
    ASSERT_TRUE(update) << update.error();
    EXPECT_EQ(*update, nullptr);
    EXPECT_TRUE(requested().empty());
    EXPECT_FALSE(updater->download_and_install());
    EXPECT_EQ(read_file(target()), "old program");
}

TEST_F(UpdaterTest, OffersAGreaterVersionAndInstallsItOnceVerified) {
    auto updater = make();
    auto update = updater->check();
    ASSERT_TRUE(update) << update.error();
    EXPECT_EQ(update->dump(),
              R"({"version":"1.2.3","date":"2025-01-31T12:00:00Z","body":"Faster tabs."})");

    auto installed = updater->download_and_install();
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_file(target()), kArtifact);
    EXPECT_EQ(requested(), (std::vector<std::string>{kManifestUrl, kArtifactUrl}));
}

TEST_F(UpdaterTest, InstallsTheSameVersionOnlyOnceWhenSeveralWindowsAsk) {
    auto updater = make();
    std::vector<std::thread> windows;
    std::mutex mutex;
    std::vector<std::string> failures;
    for (int i = 0; i < 4; ++i) {
        windows.emplace_back([&] {
            auto update = updater->check();
            auto installed =
                update ? updater->download_and_install() : Result<void>(Error{update.error()});
            if (!installed) {
                std::lock_guard lock(mutex);
                failures.push_back(installed.error());
            }
        });
    }
    for (auto& window : windows) {
        window.join();
    }
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(read_file(target()), kArtifact);
    const auto urls = requested();
    EXPECT_EQ(std::count(urls.begin(), urls.end(), kArtifactUrl), 1);
}

TEST_F(UpdaterTest, ReportsNoUpdateWhenTheReleaseIsNotGreater) {
    for (const char* version : {"0.0.9", "v0.0.9", "0.0.8", "0.0.9-rc.1"}) {
        serve(kManifestUrl, manifest(version, m_signer.sign(kArtifact)));
        auto updater = make();
        auto update = updater->check();
        ASSERT_TRUE(update) << update.error();
        EXPECT_EQ(*update, nullptr) << version;
        auto installed = updater->download_and_install();
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), "no update is available: check for one first");
    }
    EXPECT_EQ(read_file(target()), "old program");
}

TEST_F(UpdaterTest, InstallsNothingWhoseSignatureDoesNotVerify) {
    struct Case {
        const char* name;
        std::string signature;
        std::string served;
        std::string error;
    };
    const std::string invalid = "the update's signature is not valid: ";
    const TestSigner stranger(9, {9, 9, 9, 9, 9, 9, 9, 9});
    const Case cases[] = {
        {"tampered download", m_signer.sign(kArtifact), std::string(kArtifact) + " with a backdoor",
         invalid + "the signature does not match the update's content"},
        {"signed by a stranger", stranger.sign(kArtifact), kArtifact,
         invalid + "the update was signed with another key (key id 0909090909090909, expected "
                   "0807060504030201)"},
        {"stranger's key under our key id", TestSigner(9).sign(kArtifact), kArtifact,
         invalid + "the signature does not match the update's content"},
        {"not a signature", "untrusted comment: x\n", kArtifact,
         invalid + "the signature is not a minisign signature"},
        {"trailing junk", m_signer.sign(kArtifact) + "junk", kArtifact,
         invalid + "the signature is not a minisign signature"},
    };
    for (const auto& c : cases) {
        serve(kManifestUrl, manifest("1.2.3", c.signature));
        serve(kArtifactUrl, c.served);
        auto updater = make();
        ASSERT_TRUE(updater->check()) << c.name;
        auto installed = updater->download_and_install();
        ASSERT_FALSE(installed) << c.name;
        EXPECT_EQ(installed.error(), c.error) << c.name;
        EXPECT_EQ(read_file(target()), "old program") << c.name;
        EXPECT_EQ(m_dir.entries(), std::vector<std::string>{"vessaro"}) << c.name;
    }
}

TEST_F(UpdaterTest, DownloadsNothingForASignatureThatCannotBeRead) {
    serve(kManifestUrl, manifest("1.2.3", "untrusted comment: x\n"));
    auto updater = make();
    ASSERT_TRUE(updater->check());
    EXPECT_FALSE(updater->download_and_install());
    EXPECT_EQ(requested(), std::vector<std::string>{kManifestUrl});
}

TEST_F(UpdaterTest, ExplainsEveryFailedCheck) {
    struct Case {
        const char* name;
        std::function<void(UpdaterSettings&)> change;
        std::string manifest;
        std::string error;
    };
    const std::string good = manifest("1.2.3", m_signer.sign(kArtifact));
    const Case cases[] = {
        {"no key", [](UpdaterSettings& s) { s.public_key.clear(); }, good,
         "the update signing key is not configured"},
        {"a key that is not Base64", [](UpdaterSettings& s) { s.public_key += "!"; }, good,
         "the update signing key is not usable: the public key is not valid Base64"},
        {"a missing manifest", [](UpdaterSettings& s) { s.endpoint += ".missing"; }, good,
         "cannot fetch the release manifest: HTTP status 404"},
        {"a manifest over the limit", [](UpdaterSettings& s) { s.manifest_limits.max_bytes = 16; },
         good, "cannot fetch the release manifest: the response is too large"},
        {"a manifest that is not JSON", [](UpdaterSettings&) {}, "<html>",
         "the release manifest is not a JSON object"},
        {"no build for this platform", [](UpdaterSettings& s) { s.platform = "linux-riscv64"; },
         good, "the release 1.2.3 has no build for linux-riscv64"},
    };
    for (const auto& c : cases) {
        auto config = settings();
        c.change(config);
        serve(kManifestUrl, c.manifest);
        auto updater = make(config);
        auto update = updater->check();
        ASSERT_FALSE(update) << c.name;
        EXPECT_EQ(update.error(), c.error) << c.name;
    }
}

TEST_F(UpdaterTest, ExplainsAFailedDownloadOrInstallation) {
    {
        auto config = settings();
        config.artifact_limits.max_bytes = 4;
        auto updater = make(config);
        ASSERT_TRUE(updater->check());
        auto installed = updater->download_and_install();
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), "cannot download the update: the response is too large");
    }
    {
        auto config = settings();
        config.install_path = m_dir.path() / "missing" / "vessaro";
        auto updater = make(config);
        ASSERT_TRUE(updater->check());
        auto installed = updater->download_and_install();
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), "cannot install the update: " + m_dir.path().string() +
                                         "/missing: No such file or directory");
    }
    EXPECT_EQ(read_file(target()), "old program");
}

TEST(UpdaterSettings, ComeFromTheConfigurationAndThisBuild) {
    Config config;
    config.updater_endpoint = "https://updates.example.com/latest.json";
    config.updater_public_key = "key";
    const auto settings = settings_from_config(config);
    EXPECT_EQ(settings.endpoint, config.updater_endpoint);
    EXPECT_EQ(settings.public_key, "key");
    EXPECT_EQ(settings.current_version, kVersion);
    EXPECT_EQ(settings.platform, test::kExpectedPlatform);
    EXPECT_TRUE(settings.install_path.empty());
    EXPECT_EQ(settings.manifest_limits.max_bytes, 1024u * 1024u);
    EXPECT_EQ(settings.artifact_limits.max_bytes, 512u * 1024u * 1024u);
}

}  // namespace
}  // namespace vessaro::updater
