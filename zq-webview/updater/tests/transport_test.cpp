#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <zq_webview/updater/updater.hpp>

#include "release_server.hpp"

namespace json = boost::json;
namespace zu = zq_webview::updater;

namespace {

class UpdaterOverTls : public ::testing::Test {
  protected:
    ReleaseServer server;

    zu::UpdaterConfig config(const std::string& channel = "stable") {
        zu::UpdaterConfig c;
        c.pubkey = server.public_key();
        c.ca_file = server.ca_file();
        c.endpoints = {server.origin() + "/" + channel + ".json",
                       server.origin() + "/Morvessa/" + channel + ".json"};
        c.stall_timeout = std::chrono::seconds(2);
        return c;
    }

    zu::Release publish(json::object release) {
        server.control("/release", release);
        auto found = zu::check_for_release(config(), "1.0.0");
        EXPECT_TRUE(found && *found) << (found ? "no release" : found.error());
        return found && *found ? **found : zu::Release{};
    }

    void script(json::object behaviour) { server.control("/script", behaviour); }
};

struct Seen {
    std::size_t chunks = 0;
    std::size_t bytes = 0;
    std::optional<std::uint64_t> announced;
    bool announced_seen = false;
    bool body_end = false;
};

zu::DownloadCallbacks recorder(Seen& seen) {
    return {[&seen](std::size_t length, std::optional<std::uint64_t> announced) {
                if (seen.chunks++ == 0) {
                    seen.announced = announced;
                    seen.announced_seen = true;
                }
                seen.bytes += length;
            },
            [&seen] { seen.body_end = true; }};
}

}  // namespace

TEST_F(UpdaterOverTls, AsksBothEndpointsInOrderAndFallsBack) {
    server.control("/release", json::object{{"channel", "rc"},
                                            {"version", "1.1.0-rc.2"},
                                            {"notes", "Fixes"},
                                            {"pub_date", "2025-01-15T08:30:00Z"}});
    script({{"path", "/rc.json"}, {"status", 503}});
    auto found = zu::check_for_release(config("rc"), "1.0.0");
    ASSERT_TRUE(found) << found.error();
    ASSERT_TRUE(*found);
    EXPECT_EQ((*found)->version, "1.1.0-rc.2");
    EXPECT_EQ((*found)->current_version, "1.0.0");
    EXPECT_EQ((*found)->body, "Fixes");
    ASSERT_TRUE((*found)->date);
    EXPECT_EQ(zu::display_text(*(*found)->date), "2025-01-15 8:30:00.0 +00:00:00");
    EXPECT_EQ(server.control("/requests"), (json::array{"/rc.json", "/Morvessa/rc.json"}));

    auto same = zu::check_for_release(config("rc"), "1.1.0-rc.2");
    ASSERT_TRUE(same);
    EXPECT_FALSE(*same);
}

TEST_F(UpdaterOverTls, ReportsWhyNoEndpointAnswered) {
    struct Case {
        const char* name;
        json::object primary;
        json::object fallback;
        const char* word;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"statuses", {{"status", 500}}, {{"status", 404}}, "status code"},
             {"bad manifests", {{"body", "not json"}}, {{"body", "{}"}}, "json"},
             {"redirect loop", {{"redirectLoop", true}}, {{"status", 500}}, "redirect"},
             {"oversize", {{"oversize", 2 << 20}}, {{"oversize", 2 << 20}}, "larger than"},
         }) {
        server.control("/reset");
        auto primary = c.primary;
        primary["path"] = "/stable.json";
        auto fallback = c.fallback;
        fallback["path"] = "/Morvessa/stable.json";
        script(primary);
        script(fallback);
        auto found = zu::check_for_release(config(), "1.0.0");
        ASSERT_FALSE(found) << c.name;
        EXPECT_NE(found.error().find(c.word), std::string::npos) << c.name << ": " << found.error();
    }
}

TEST_F(UpdaterOverTls, RefusesAServerItsTrustDoesNotCover) {
    auto untrusted = config();
    untrusted.ca_file.clear();
    auto found = zu::check_for_release(untrusted, "1.0.0");
    ASSERT_FALSE(found);
    EXPECT_NE(found.error().find("tls"), std::string::npos) << found.error();
}

TEST_F(UpdaterOverTls, DownloadsAndVerifiesThePackage) {
    auto release = publish({{"version", "1.2.0"}, {"size", 100000}});
    Seen seen;
    std::atomic<bool> cancelled{false};
    auto package = zu::download_package(config(), release, recorder(seen), cancelled);
    ASSERT_TRUE(package) << package.error();
    EXPECT_EQ(package->size(), 100000u);
    EXPECT_EQ(seen.bytes, 100000u);
    EXPECT_EQ(seen.announced, 100000u);
    EXPECT_TRUE(seen.body_end);

    // No Content-Length: the size stays unknown and the package still arrives whole.
    script({{"path", "/packages/stable-1.2.0.AppImage"}, {"contentLength", "none"}});
    Seen unsized;
    package = zu::download_package(config(), release, recorder(unsized), cancelled);
    ASSERT_TRUE(package) << package.error();
    EXPECT_TRUE(unsized.announced_seen);
    EXPECT_FALSE(unsized.announced);
}

TEST_F(UpdaterOverTls, AnEmptyPackageIsStillVerified) {
    auto release = publish({{"version", "1.2.0"}, {"size", 0}});
    Seen seen;
    std::atomic<bool> cancelled{false};
    auto package = zu::download_package(config(), release, recorder(seen), cancelled);
    ASSERT_TRUE(package) << package.error();
    EXPECT_EQ(seen.chunks, 0u);
    EXPECT_TRUE(seen.body_end);

    auto bad = publish({{"version", "1.2.1"}, {"size", 0}, {"badSignature", true}});
    auto refused = zu::download_package(config(), bad, recorder(seen), cancelled);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("signature"), std::string::npos);
}

TEST_F(UpdaterOverTls, FailedDownloadsTable) {
    auto release = publish({{"version", "1.2.0"}, {"size", 200000}});
    const std::string path = "/packages/stable-1.2.0.AppImage";
    struct Case {
        const char* name;
        json::object behaviour;
        const char* text;
    };
    for (const auto& c : std::initializer_list<Case>{
             {"404", {{"status", 404}}, "Download request failed with status: 404"},
             {"truncated", {{"truncate", 50000}}, "transport error"},
             {"wrong size", {{"contentLength", "wrong"}}, "transport error"},
             {"redirect loop", {{"redirectLoop", true}}, "too many redirects"},
             {"stalled", {{"hang", true}}, "network timeout"},
         }) {
        server.control("/reset");
        release = publish({{"version", "1.2.0"}, {"size", 200000}});
        auto behaviour = c.behaviour;
        behaviour["path"] = path;
        script(behaviour);
        Seen seen;
        std::atomic<bool> cancelled{false};
        auto package = zu::download_package(config(), release, recorder(seen), cancelled);
        ASSERT_FALSE(package) << c.name;
        EXPECT_NE(package.error().find(c.text), std::string::npos)
            << c.name << ": " << package.error();
    }

    server.control("/reset");
    release = publish({{"version", "1.2.0"}, {"size", 200000}});
    auto small = config();
    small.package_limit = 1000;
    std::atomic<bool> cancelled{false};
    Seen seen;
    auto oversize = zu::download_package(small, release, recorder(seen), cancelled);
    ASSERT_FALSE(oversize);
    EXPECT_NE(oversize.error().find("larger than"), std::string::npos) << oversize.error();
}

TEST_F(UpdaterOverTls, ACancelledDownloadEndsWithCancelled) {
    auto release = publish({{"version", "1.2.0"}, {"size", 1 << 20}});
    script({{"path", "/packages/stable-1.2.0.AppImage"}, {"slowMs", 200}});
    std::atomic<bool> cancelled{false};
    Seen seen;
    auto callbacks = recorder(seen);
    auto inner = callbacks.on_chunk;
    callbacks.on_chunk = [&](std::size_t length, std::optional<std::uint64_t> announced) {
        inner(length, announced);
        cancelled = true;
    };
    auto package = zu::download_package(config(), release, callbacks, cancelled);
    ASSERT_FALSE(package);
    EXPECT_EQ(package.error(), "cancelled");
    EXPECT_LT(seen.bytes, std::size_t{1} << 20);
}
