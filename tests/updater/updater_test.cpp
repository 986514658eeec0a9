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
#include "updater/installer.h"
#include "updater/signed_release.h"

namespace vessaro::updater {
namespace {

using test::TestSigner;
using vessaro::test::TempDir;

// settings() hands this URL to the updater as its endpoint. The artifact URL below reaches the
// updater only through the text that manifest() builds, so a test can redirect a download by
// serving another manifest.
constexpr const char* kManifestUrl = "https://updates.example.com/latest.json";
constexpr const char* kArtifactUrl = "https://updates.example.com/vessaro-1.2.3";
// The literal is split after "\x7f" because a hex escape takes in every hex digit that follows it:
// joined up, the E of "ELF" would become part of the escape. The whole artifact is 20 bytes long.
constexpr const char* kArtifact =
    "\x7f"
    "ELF the new program";

// Answers each GET from a map of URL to body instead of a network. The map and the request log
// live outside the object, so a test can change what is served, or read the log, after the fetcher
// has been handed to an Updater.
class FakeFetcher final : public shell::Http {
public:
    // Shared by the fixture and every fetcher it makes. The mutex guards both containers, because
    // one test calls the updater from four threads.
    struct State {
        std::mutex mutex;
        // A URL that is absent here answers as a 404, so a test makes a resource missing just by
        // not serving it.
        std::map<std::string, std::string> bodies;
        // Kept in order of arrival with repeats, so that tests can check both the sequence and the
        // number of requests.
        std::vector<std::string> requested;
    };

    explicit FakeFetcher(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    Result<std::string> get(const std::string& url, const shell::HttpLimits& limits) override {
        std::lock_guard lock(m_state->mutex);
        // Logged before the lookup, so that a request ending in a 404 or an oversized body still
        // counts as a request.
        m_state->requested.push_back(url);
        auto found = m_state->bodies.find(url);
        if (found == m_state->bodies.end()) {
            return Error{"HTTP status 404"};
        }
        // The limit is inclusive: a body of exactly max_bytes passes. With max_bytes at 4, the
        // 20-byte artifact is refused.
        if (found->second.size() > limits.max_bytes) {
            return Error{"the response is too large"};
        }
        return found->second;
    }

    // The updater only fetches.
    Result<std::string> post_json(const std::string& url, const std::string&,
                                  const shell::HttpLimits&) override {
        return Error{"unexpected POST to " + url};
    }
    // The updater never asks how a URL is reached.
    bool connects_directly(const std::string&) override { return false; }

private:
    std::shared_ptr<State> m_state;
};

// Takes the signature as plain text and stores it as Base64, so callers pass the signature file's
// content unencoded. The release has one build, for linux-x86_64; settings that name another
// platform find none.
std::string manifest(const std::string& version, const std::string& signature_text,
                     const std::string& artifact_url = kArtifactUrl) {
    return Json{{"version", version},
                {"notes", "Faster tabs."},
                {"pub_date", "2025-01-31T12:00:00Z"},
                {"platforms",
                 {{"linux-x86_64",
                   {{"url", artifact_url}, {"signature", test::encode_base64(signature_text)}}}}}}
        .dump();
}

// Starts each test with a complete, installable release: the old program on disk, a manifest
// offering 1.2.3 and the matching signed artifact. A test then changes the one thing it is about,
// through serve() or a modified copy of settings(), and builds the Updater with make().
class UpdaterTest : public ::testing::Test {
protected:
    UpdaterTest() {
        write_old_program();
        serve(kManifestUrl, manifest("1.2.3", release_signature()));
        serve(kArtifactUrl, kArtifact);
    }

    // Replaces any earlier body for the same URL, which is how the table tests swap the manifest
    // from case to case. The request log is not reset.
    void serve(const std::string& url, std::string body) {
        std::lock_guard lock(m_network->mutex);
        m_network->bodies[url] = std::move(body);
    }
    // Returns a copy taken under the lock, so the caller can compare or count without holding it.
    std::vector<std::string> requested() {
        std::lock_guard lock(m_network->mutex);
        return m_network->requested;
    }
    // This is a separate void method because ASSERT_TRUE returns from the function it stands in,
    // which a constructor does not allow. After a failure here the constructor still carries on.
    void write_old_program() {
        // No "seed" file may remain after this call: expect_install_refused() later requires
        // "vessaro" to be the only entry in the directory.
        ASSERT_TRUE(replace_file(target(), m_dir.path() / "seed", "old program"));
    }

    std::filesystem::path target() const { return m_dir.path() / "vessaro"; }

    // The signature of the release the manifest offers: version 1.2.3 for linux-x86_64.
    std::string release_signature() const {
        return m_signer.sign_release(kArtifact, "1.2.3", "linux-x86_64");
    }

    UpdaterSettings settings() const {
        UpdaterSettings settings;
        settings.endpoint = kManifestUrl;
        settings.public_key = m_signer.public_key_setting();
        // Older than the 1.2.3 on offer, so an update exists by default.
        // ReportsNoUpdateWhenTheReleaseIsNotGreater serves versions at and just below this value,
        // so change the two together.
        settings.current_version = "0.0.9";
        settings.platform = "linux-x86_64";
        // Points into the temporary directory, so an installation replaces the seeded file and not
        // the running test binary.
        settings.install_path = target();
        return settings;
    }

    // Every Updater gets a fetcher of its own, but all of them share m_network, so requested()
    // adds up the requests of all the updaters made in one test.
    std::unique_ptr<Updater> make(UpdaterSettings settings) {
        return std::make_unique<Updater>(std::move(settings),
                                         std::make_shared<FakeFetcher>(m_network));
    }
    std::unique_ptr<Updater> make() { return make(settings()); }

    // Checks, then installs with the manifest served now: the installation must fail with
    // `error` and leave the old program alone, with nothing else in its directory.
    void expect_install_refused(const std::string& error, const std::string& name) {
        auto updater = make();
        // The check has to succeed even when the signature is bad: check() only offers the
        // release, and the refusal belongs to download_and_install().
        ASSERT_TRUE(updater->check()) << name;
        auto installed = updater->download_and_install();
        // A failed ASSERT leaves only this helper, so a calling loop goes on to its next case; the
        // name in the message tells the cases apart.
        ASSERT_FALSE(installed) << name;
        EXPECT_EQ(installed.error(), error) << name;
        EXPECT_EQ(read_file(target()), "old program") << name;
        // Comparing the whole listing also catches a partial download or temporary file left
        // beside the program.
        EXPECT_EQ(m_dir.entries(), std::vector<std::string>{"vessaro"}) << name;
    }

    TempDir m_dir;
    // Its public key is the one settings() configures. The default key id is the 0807060504030201
    // that the "signed by a stranger" case expects to read in the error.
    TestSigner m_signer;
    std::shared_ptr<FakeFetcher::State> m_network = std::make_shared<FakeFetcher::State>();
};

TEST_F(UpdaterTest, ReportsNoUpdateWithoutAnEndpointAndAsksNobody) {
    auto config = settings();
    config.endpoint.clear();
    auto updater = make(config);
    auto update = updater->check();
    ASSERT_TRUE(update) << update.error();
    // "No update" is a successful result holding a JSON null, distinct from an error, so a caller
    // has to look at both.
    EXPECT_EQ(*update, nullptr);
    EXPECT_TRUE(requested().empty());
    EXPECT_FALSE(updater->download_and_install());
    EXPECT_EQ(read_file(target()), "old program");
}

TEST_F(UpdaterTest, OffersAGreaterVersionAndInstallsItOnceVerified) {
    auto updater = make();
    auto update = updater->check();
    ASSERT_TRUE(update) << update.error();
    // The manifest's pub_date and notes come out as date and body. Comparing the dumped text also
    // fixes the order of the keys, so reordering them fails this test.
    EXPECT_EQ(update->dump(),
              R"({"version":"1.2.3","date":"2025-01-31T12:00:00Z","body":"Faster tabs."})");

    auto installed = updater->download_and_install();
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_file(target()), kArtifact);
    // The exact list shows that installing uses the manifest the check already fetched: one
    // request for it, then one for the artifact.
    EXPECT_EQ(requested(), (std::vector<std::string>{kManifestUrl, kArtifactUrl}));
}

// Four threads share one Updater, and each checks and then installs. All four must report success
// although the artifact is downloaded once, so a caller that finds the work already done gets a
// success and not an error.
TEST_F(UpdaterTest, InstallsTheSameVersionOnlyOnceWhenSeveralWindowsAsk) {
    auto updater = make();
    std::vector<std::thread> windows;
    std::mutex mutex;
    std::vector<std::string> failures;
    for (int i = 0; i < 4; ++i) {
        windows.emplace_back([&] {
            auto update = updater->check();
            // The failed check is wrapped in a Result<void> so that both branches of the
            // conditional have the same type.
            auto installed =
                update ? updater->download_and_install() : Result<void>(Error{update.error()});
            if (!installed) {
                // The threads only collect their errors here; the assertions run on the main
                // thread after the joins.
                std::lock_guard lock(mutex);
                failures.push_back(installed.error());
            }
        });
    }
    // The threads hold references to updater, mutex and failures, so they must all end before
    // those are read or go out of scope.
    for (auto& window : windows) {
        window.join();
    }
    // front() is safe on this line because the message is evaluated only when the expectation
    // fails, which means the vector has an entry.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(read_file(target()), kArtifact);
    const auto urls = requested();
    // Only artifact requests are counted, since each thread runs its own check and may fetch the
    // manifest again.
    EXPECT_EQ(std::count(urls.begin(), urls.end(), kArtifactUrl), 1);
}

TEST_F(UpdaterTest, ReportsNoUpdateWhenTheReleaseIsNotGreater) {
    // The running version is 0.0.9: these are the same version, the same with a "v", an older one,
    // and a pre-release, which ranks below its release.
    for (const char* version : {"0.0.9", "v0.0.9", "0.0.8", "0.0.9-rc.1"}) {
        // This signature names no version or platform. That does not matter here, because nothing
        // is offered and so no signature is ever examined by an installation.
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
    // The second argument sets the key id, eight bytes of 9 that the error prints as
    // 0909090909090909. TestSigner(9) in the table has the same other key but keeps the default
    // id, so that case gets past the id comparison and fails on the signature itself.
    const TestSigner stranger(9, {9, 9, 9, 9, 9, 9, 9, 9});
    const Case cases[] = {
        {"tampered download", release_signature(), std::string(kArtifact) + " with a backdoor",
         invalid + "the signature does not match the update's content"},
        {"signed by a stranger", stranger.sign(kArtifact), kArtifact,
         invalid + "the update was signed with another key (key id 0909090909090909, expected "
                   "0807060504030201)"},
        {"stranger's key under our key id", TestSigner(9).sign(kArtifact), kArtifact,
         invalid + "the signature does not match the update's content"},
        {"not a signature", "untrusted comment: x\n", kArtifact,
         invalid + "the signature is not a minisign signature"},
        {"trailing junk", release_signature() + "junk", kArtifact,
         invalid + "the signature is not a minisign signature"},
    };
    for (const auto& c : cases) {
        // Both URLs are served again for every case; otherwise the tampered body of the first case
        // would still be there for the later ones.
        serve(kManifestUrl, manifest("1.2.3", c.signature));
        serve(kArtifactUrl, c.served);
        expect_install_refused(c.error, c.name);
    }
}

TEST_F(UpdaterTest, DownloadsNothingForASignatureThatCannotBeRead) {
    serve(kManifestUrl, manifest("1.2.3", "untrusted comment: x\n"));
    auto updater = make();
    ASSERT_TRUE(updater->check());
    EXPECT_FALSE(updater->download_and_install());
    // The signature text is parsed before the artifact is requested, so an unreadable one costs no
    // download. A readable signature can only be verified against the content and therefore needs
    // the download first.
    EXPECT_EQ(requested(), std::vector<std::string>{kManifestUrl});
}

TEST_F(UpdaterTest, ExplainsEveryFailedCheck) {
    struct Case {
        const char* name;
        // Edits a fresh copy of the default settings, so each case differs from a working
        // configuration in one respect.
        std::function<void(UpdaterSettings&)> change;
        std::string manifest;
        std::string error;
    };
    // Served in the cases where the settings are at fault, so that the manifest cannot be the
    // cause of the error.
    const std::string good = manifest("1.2.3", release_signature());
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
        // Built anew in each round, so that one case's change cannot leak into the next.
        auto config = settings();
        c.change(config);
        // Always served at the usual URL. The "missing manifest" case appends ".missing" to its
        // endpoint and so asks for a URL with no body.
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
        // Limits the artifact alone. The manifest has its own limit, so the check passes and the
        // 20-byte download is what fails.
        config.artifact_limits.max_bytes = 4;
        auto updater = make(config);
        ASSERT_TRUE(updater->check());
        auto installed = updater->download_and_install();
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), "cannot download the update: the response is too large");
    }
    {
        auto config = settings();
        // The parent directory does not exist, so the download and the signature check succeed and
        // only writing the file fails. The error names that directory followed by the system's own
        // text.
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

// The trusted comment binds a signed build to its version and platform, and only a newer
// release replaces the running program.
TEST(SignedRelease, BindsTheVersionAndThePlatformAndMustBeNewer) {
    // Each case goes straight to check_signed_release() with a trusted comment as text; no
    // signature, download or file is involved.
    struct Case {
        const char* name;
        std::string comment;
        const char* offered;
        const char* running;
        const char* refusal;  // Nothing: accepted.
    };
    const std::string x86 = "linux-x86_64";
    // Fields may come in any order, separated by spaces or tabs, and unknown ones such as
    // timestamp are skipped. A signed v2.0.0-rc.1 matches an offered 2.0.0-rc.1, but 1.2.3+other
    // does not match 1.2.3+ci.7: the match counts build metadata although version ordering ignores
    // it. Being newer goes by ordering, so 1.2.3+b does not replace 1.2.3+a.
    const Case cases[] = {
        {"right version and platform", "version:1.2.3 platform:linux-x86_64", "1.2.3", "1.2.2",
         nullptr},
        {"with minisign's fields, tab-separated",
         "timestamp:1700000000\tfile:vessaro\tversion:1.2.3\tplatform:linux-x86_64", "1.2.3",
         "0.9.0", nullptr},
        {"fields in any order", "platform:linux-x86_64 version:v2.0.0-rc.1", "2.0.0-rc.1", "1.9.9",
         nullptr},
        {"wrong version", "version:1.2.2 platform:linux-x86_64", "1.2.3", "1.0.0",
         "the update's signature is for version 1.2.2, not 1.2.3"},
        {"other build metadata", "version:1.2.3+other platform:linux-x86_64", "1.2.3+ci.7", "1.0.0",
         "the update's signature is for version 1.2.3+other, not 1.2.3+ci.7"},
        {"a pre-release signed, the release offered", "version:1.2.3-rc.1 platform:linux-x86_64",
         "1.2.3", "1.0.0", "the update's signature is for version 1.2.3-rc.1, not 1.2.3"},
        {"wrong platform", "version:1.2.3 platform:linux-aarch64", "1.2.3", "1.0.0",
         "the update's signature is for linux-aarch64, not linux-x86_64"},
        {"a platform that only starts the same", "version:1.2.3 platform:linux-x86_64x", "1.2.3",
         "1.0.0", "the update's signature is for linux-x86_64x, not linux-x86_64"},
        {"no version", "platform:linux-x86_64", "1.2.3", "1.0.0",
         "the update's signature does not name its version"},
        {"no platform", "version:1.2.3", "1.2.3", "1.0.0",
         "the update's signature does not name its platform"},
        {"minisign's own comment only", "timestamp:1700000000\tfile:vessaro", "1.2.3", "1.0.0",
         "the update's signature does not name its version"},
        {"an empty comment", "", "1.2.3", "1.0.0",
         "the update's signature does not name its version"},
        {"a field name without its colon", "version 1.2.3 platform linux-x86_64", "1.2.3", "1.0.0",
         "the update's signature does not name its version"},
        {"the version twice", "version:1.2.3 version:9.9.9 platform:linux-x86_64", "1.2.3", "1.0.0",
         "the update's signature names its version twice"},
        {"the platform twice", "version:1.2.3 platform:linux-x86_64 platform:linux-aarch64",
         "1.2.3", "1.0.0", "the update's signature names its platform twice"},
        {"a version that is not semantic", "version:1.2 platform:linux-x86_64", "1.2.3", "1.0.0",
         "the update's signature names the version \"1.2\", which is not a semantic version"},
        {"the running version again", "version:1.2.3 platform:linux-x86_64", "1.2.3", "1.2.3",
         "the update 1.2.3 is not newer than the running version 1.2.3"},
        {"an older version", "version:1.2.3 platform:linux-x86_64", "1.2.3", "1.3.0",
         "the update 1.2.3 is not newer than the running version 1.3.0"},
        {"a pre-release of the running version", "version:1.2.3-rc.1 platform:linux-x86_64",
         "1.2.3-rc.1", "1.2.3",
         "the update 1.2.3-rc.1 is not newer than the running version 1.2.3"},
        {"the same version with other build metadata", "version:1.2.3+b platform:linux-x86_64",
         "1.2.3+b", "1.2.3+a", "the update 1.2.3+b is not newer than the running version 1.2.3+a"},
    };
    for (const Case& c : cases) {
        const auto offered = parse_version(c.offered);
        const auto running = parse_version(c.running);
        // Stops on a typing error in the table before either optional is dereferenced.
        ASSERT_TRUE(offered && running) << c.name;
        const Result<void> checked = check_signed_release(c.comment, *offered, x86, *running);
        if (c.refusal == nullptr) {
            EXPECT_TRUE(checked) << c.name << ": " << checked.error();
        } else {
            ASSERT_FALSE(checked) << c.name;
            EXPECT_EQ(checked.error(), c.refusal) << c.name;
        }
    }
}

// The same rule over the whole service: a validly signed build offered under another version or
// for another platform is downloaded, refused, and nothing reaches the disk.
TEST_F(UpdaterTest, RefusesASignedBuildThatTheManifestOffersUnderAnotherName) {
    struct Case {
        const char* name;
        std::string signature;
        std::string error;
    };
    const std::string refused = "the update is refused: ";
    // Signs the genuine artifact with the configured key under whatever comment the case needs, so
    // verification succeeds and only the rule about the named version and platform can refuse it.
    const auto signed_with = [this](std::string comment) {
        return m_signer.sign_parts(kArtifact, SignatureAlgorithm::Prehashed, std::move(comment))
            .text();
    };
    // A build signed as 1.2.2 whose trusted comment is then edited to read 1.2.3.
    auto relabelled = m_signer.sign_parts(kArtifact, SignatureAlgorithm::Prehashed,
                                          TestSigner::release_comment("1.2.2", "linux-x86_64"));
    // The edited comment matches the offer exactly, so the version and platform rule would accept
    // it. The refusal comes from the signature over the comment, which is why its error says "not
    // valid" and not "refused".
    relabelled.trusted_comment = TestSigner::release_comment("1.2.3", "linux-x86_64");
    const Case cases[] = {
        {"an older release replayed as 1.2.3",
         m_signer.sign_release(kArtifact, "1.2.2", "linux-x86_64"),
         refused + "the update's signature is for version 1.2.2, not 1.2.3"},
        {"another platform's build", m_signer.sign_release(kArtifact, "1.2.3", "linux-aarch64"),
         refused + "the update's signature is for linux-aarch64, not linux-x86_64"},
        {"a signature that names no release", m_signer.sign(kArtifact),
         refused + "the update's signature does not name its version"},
        {"no platform named", signed_with("version:1.2.3"),
         refused + "the update's signature does not name its platform"},
        {"a relabelled trusted comment", relabelled.text(),
         "the update's signature is not valid: the signature's trusted comment has been "
         "altered"},
    };
    for (const Case& c : cases) {
        // Only the manifest changes between cases; the artifact served is the genuine one from the
        // constructor throughout.
        serve(kManifestUrl, manifest("1.2.3", c.signature));
        expect_install_refused(c.error, c.name);
    }
}

TEST_F(UpdaterTest, FetchesOnlyHttpsAndPlainHttpFromLoopbackOnlyWhenAllowed) {
    struct Case {
        const char* url;
        bool allowed_in_release;
        bool allowed_in_development;
    };
    const Case cases[] = {
        {"https://updates.example.com/latest.json", true, true},
        {"HTTPS://updates.example.com:8443/latest.json", true, true},
        {"http://updates.example.com/latest.json", false, false},
        {"http://127.0.0.1:8080/latest.json", false, true},
        {"http://localhost/latest.json", false, true},
        {"http://[::1]:8080/latest.json", false, true},
        {"http://127.0.0.2/latest.json", false, false},
        {"http://localhost.example.com/latest.json", false, false},
        {"http://127.0.0.1.example.com/latest.json", false, false},
        {"ftp://127.0.0.1/latest.json", false, false},
        {"file:///etc/passwd", false, false},
        {"updates.example.com/latest.json", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        // Runs each URL in both modes; the development flag may only open plain http to loopback
        // and must leave every other answer as it is.
        for (const bool development : {false, true}) {
            const bool expected = development ? c.allowed_in_development : c.allowed_in_release;
            const Result<void> checked = check_fetch_url(c.url, development);
            EXPECT_EQ(bool(checked), expected) << c.url << (development ? " (development)" : "");
            if (!checked) {
                EXPECT_EQ(checked.error(),
                          std::string("the updater fetches only https URLs: ") + c.url);
            }
        }
    }

    // Through the service: an http manifest is never asked for, an http artifact never
    // downloaded.
    auto config = settings();
    config.endpoint = "http://updates.example.com/latest.json";
    // A valid manifest is served at the http URL, so the failure has to come from the URL rule and
    // cannot be a 404.
    serve(config.endpoint, manifest("1.2.3", release_signature()));
    auto manifest_check = make(config)->check();
    ASSERT_FALSE(manifest_check);
    EXPECT_EQ(manifest_check.error(),
              "cannot fetch the release manifest: the updater fetches only https URLs: "
              "http://updates.example.com/latest.json");

    const std::string http_artifact = "http://updates.example.com/vessaro-1.2.3";
    serve(http_artifact, kArtifact);
    // The endpoint is https again while the artifact URL inside the manifest is http, so the check
    // succeeds and the rule applies a second time, at the download.
    serve(kManifestUrl, manifest("1.2.3", release_signature(), http_artifact));
    auto updater = make();
    ASSERT_TRUE(updater->check());
    auto installed = updater->download_and_install();
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(),
              "cannot download the update: the updater fetches only https URLs: " + http_artifact);
    // The log covers both updaters of this test. Its one entry is the https manifest of the
    // second, so neither http URL was ever requested.
    EXPECT_EQ(requested(), std::vector<std::string>{kManifestUrl});
    EXPECT_EQ(read_file(target()), "old program");
}

// "Restart to apply" starts the file the update went to, resolved before the update renamed
// anything: the new program, not the old one (which "/proc/self/exe" would still name and
// which would find the same update again).
TEST_F(UpdaterTest, TheRelaunchPathNamesTheInstalledUpdate) {
    auto config = settings();
    config.install_path = target();
    // Copied before the update runs, as a relaunch would have to do; the update must put the new
    // program at this same path.
    const std::filesystem::path relaunch = config.install_path;
    auto updater = make(config);
    ASSERT_TRUE(updater->check());
    ASSERT_TRUE(updater->download_and_install());
    EXPECT_EQ(read_file(relaunch), kArtifact);

    // The release settings resolve the running executable at start-up, which after an update
    // still names the installed file even though the running inode is gone.
    const auto running = running_executable();
    ASSERT_TRUE(running) << running.error();
    EXPECT_EQ(settings_from_config(Config{}).install_path, *running);
    // Nothing has replaced the test binary itself, so both paths still lead to the same file here.
    EXPECT_EQ(std::filesystem::canonical(*running), std::filesystem::canonical("/proc/self/exe"));
}

TEST(UpdaterSettings, ComeFromTheConfigurationAndThisBuild) {
    Config config;
    config.updater_endpoint = "https://updates.example.com/latest.json";
    // Not a usable key, yet it is carried over as it stands: reading the configuration does not
    // validate it, and check() is what reports a bad key.
    config.updater_public_key = "key";
    const auto settings = settings_from_config(config);
    EXPECT_EQ(settings.endpoint, config.updater_endpoint);
    EXPECT_EQ(settings.public_key, "key");
    EXPECT_EQ(settings.current_version, kVersion);
    EXPECT_EQ(settings.platform, test::kExpectedPlatform);
    // Resolved at start-up, so that it still names the installed file after an update.
    const auto running = running_executable();
    ASSERT_TRUE(running) << running.error();
    EXPECT_EQ(settings.install_path, *running);
    EXPECT_TRUE(settings.install_path.is_absolute());
    EXPECT_NE(settings.install_path, "/proc/self/exe");
    EXPECT_FALSE(settings.allow_loopback_http);
    // The settings made above do not follow later changes to config, so they have to be built
    // again to see the flag.
    config.updater_allow_loopback_http = true;
    EXPECT_TRUE(settings_from_config(config).allow_loopback_http);
    // The limits are 1048576 bytes for the manifest and 536870912 for the artifact. The u suffix
    // keeps the products unsigned, to compare cleanly with a size.
    EXPECT_EQ(settings.manifest_limits.max_bytes, 1024u * 1024u);
    EXPECT_EQ(settings.artifact_limits.max_bytes, 512u * 1024u * 1024u);
}

}  // namespace
}  // namespace vessaro::updater
