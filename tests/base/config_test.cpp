// The compiled-in configurations: what a release build ships with, and what the development
// setting changes.

#include "base/config.h"

#include <gtest/gtest.h>

namespace vessaro {
namespace {

TEST(ReleaseConfig, TrustsOnlyTheServiceOverHttpsAndHasNoAccountServiceOrEmulator) {
    // A default-constructed Config is the release configuration, so these checks cover the member
    // initializers.
    const Config release;
    EXPECT_EQ(release.service_origin, "https://vessaro.com");
    EXPECT_EQ(release.service_domain, "vessaro.com");
    EXPECT_FALSE(release.trust_loopback_hosts);
    EXPECT_FALSE(release.updater_allow_loopback_http);
    const AccountServiceConfig& account = release.account_service;
    // Goes through pointers to the members, so no strings are copied and one loop holds every
    // listed field to being empty.
    for (const std::string* member :
         {&account.api_key, &account.auth_domain, &account.project_id, &account.storage_bucket,
          &account.messaging_sender_id, &account.app_id}) {
        EXPECT_EQ(*member, "");
    }
    EXPECT_EQ(release.google_client_id, "");
    EXPECT_EQ(release.google_auth_endpoint, "https://accounts.google.com/o/oauth2/v2/auth");
    EXPECT_EQ(release.google_token_endpoint, "https://oauth2.googleapis.com/token");
    EXPECT_EQ(release.account_emulator_origin, "");
    EXPECT_EQ(release.dev_server_url, "");
}

TEST(DevelopmentConfig, PutsEverythingOnTheLoopbackStandInsPort) {
    const Config dev = development_config(8787);
    EXPECT_EQ(dev.service_origin, "http://127.0.0.1:8787");
    // Compared with a default Config, not a literal: the development setting moves the origin to
    // loopback but leaves the domain as in a release.
    EXPECT_EQ(dev.service_domain, Config{}.service_domain);
    EXPECT_TRUE(dev.trust_loopback_hosts);
    EXPECT_EQ(dev.account_service.api_key, "demo-vessaro-local-stand-in-key-0000000");
    // Pins the length on its own, so that a changed key of another length fails here even if the
    // text above is edited with it.
    EXPECT_EQ(dev.account_service.api_key.size(), 39u);
    EXPECT_EQ(dev.account_service.auth_domain, "127.0.0.1");
    EXPECT_EQ(dev.account_service.project_id, "demo-vessaro");
    EXPECT_EQ(dev.account_service.storage_bucket, "demo-vessaro.appspot.com");
    EXPECT_EQ(dev.account_service.messaging_sender_id, "000000000000");
    EXPECT_EQ(dev.account_service.app_id, "1:000000000000:web:0000000000000000");
    EXPECT_EQ(dev.google_client_id, "000000000000-vessaro-dev.apps.googleusercontent.com");
    EXPECT_EQ(dev.google_auth_endpoint, "http://127.0.0.2:8787/o/oauth2/v2/auth");
    EXPECT_EQ(dev.google_token_endpoint, "http://127.0.0.2:8787/token");
    // Shares the service's origin, so one port covers both.
    EXPECT_EQ(dev.account_emulator_origin, "http://127.0.0.1:8787");
}

}  // namespace
}  // namespace vessaro
