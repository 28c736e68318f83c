#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <zq_platform/small_file.hpp>

#include "zq_daemon_client/connection.hpp"
#include "zq_testing/damaged_file.hpp"
#include "zq_testing/environment.hpp"
#include "zq_testing/file_access.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zq_daemon_client {
namespace {

namespace fs = std::filesystem;

class ConnectionInfoTest : public ::testing::Test {
  protected:
    // Tests set these freely; the fixture starts them unset and puts them back afterwards.
    zq_testing::ScopedEnv base_url_{"MORVESSA_DAEMON_BASE_URL", nullptr};
    zq_testing::ScopedEnv token_path_{"MORVESSA_DAEMON_TOKEN_PATH", nullptr};
    zq_testing::TempFolder folder_{"zq-conn"};

    fs::path write(const std::string& name, const std::string& content) {
        auto path = dir / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // A reader that counts its calls and returns what the test set.
    DaemonConnReader reader() {
        return [this]() -> zq::Result<std::optional<ConnRecordEndpoint>, ChainError> {
            ++reads;
            if (record_error) return zq::fail(*record_error);
            return record;
        };
    }

    fs::path dir = folder_.path();
    int reads = 0;
    std::optional<ConnRecordEndpoint> record = ConnRecordEndpoint{"127.0.0.1", 42715, "rec-token"};
    std::optional<ChainError> record_error;
};

TEST_F(ConnectionInfoTest, RecordGivesUrlsTokenAndOwnPid) {
    auto info = load_daemon_connection_info(reader());
    ASSERT_TRUE(info) << info.error().chain();
    EXPECT_EQ(info->base_url, "http://127.0.0.1:42715");
    EXPECT_EQ(info->ws_url, "ws://127.0.0.1:42715/ws");
    EXPECT_EQ(info->token, "rec-token");
    EXPECT_EQ(info->pid, static_cast<std::uint32_t>(getpid()));
}

TEST_F(ConnectionInfoTest, BaseUrlOverrideIsTrimmedAndTokenStillFromRecord) {
    setenv("MORVESSA_DAEMON_BASE_URL", "  https://daemon.example:9443 \t", 1);
    auto info = load_daemon_connection_info(reader());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->base_url, "https://daemon.example:9443");
    EXPECT_EQ(info->ws_url, "wss://daemon.example:9443/ws");
    EXPECT_EQ(info->token, "rec-token");

    record.reset();
    auto missing = load_daemon_connection_info(reader());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message(),
              "daemon connection file not found (is the daemon running?)");
}

TEST_F(ConnectionInfoTest, TokenPathAloneFailsWithoutTouchingFiles) {
    setenv("MORVESSA_DAEMON_TOKEN_PATH", (dir / "absent").c_str(), 1);
    auto info = load_daemon_connection_info(reader());
    ASSERT_FALSE(info);
    EXPECT_EQ(info.error().message(),
              "MORVESSA_DAEMON_BASE_URL must be set when using env-based daemon connection "
              "overrides");
    EXPECT_EQ(reads, 0);
}

TEST_F(ConnectionInfoTest, BlankVariablesCountAsUnset) {
    setenv("MORVESSA_DAEMON_BASE_URL", "   ", 1);
    setenv("MORVESSA_DAEMON_TOKEN_PATH", "\t", 1);
    auto info = load_daemon_connection_info(reader());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->base_url, "http://127.0.0.1:42715");
    EXPECT_EQ(reads, 1);
}

TEST_F(ConnectionInfoTest, TokenFileTable) {
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file
        std::string expected_token;          // empty: failure expected
        std::string expected_message;        // with {path}
    };
    const Case cases[] = {
        {"line-break", "tok-123\n", "tok-123", ""},
        {"missing", std::nullopt, "",
         "daemon auth token not found at {path} (is the daemon running?)"},
        {"invalid-utf8", std::string("ab\xff\xfe"), "",
         "failed to read daemon auth token at {path}"},
        {"blank", " \n\t ", "", "daemon auth token at {path} is empty"},
    };
    setenv("MORVESSA_DAEMON_BASE_URL", "http://127.0.0.1:1", 1);
    for (const auto& c : cases) {
        auto path = dir / c.name;
        if (c.content) write(c.name, *c.content);
        setenv("MORVESSA_DAEMON_TOKEN_PATH", path.c_str(), 1);
        auto info = load_daemon_connection_info(reader());
        if (!c.expected_token.empty()) {
            ASSERT_TRUE(info) << c.name;
            EXPECT_EQ(info->token, c.expected_token);
            EXPECT_EQ(info->base_url, "http://127.0.0.1:1");
        } else {
            ASSERT_FALSE(info) << c.name;
            auto expected = c.expected_message;
            expected.replace(expected.find("{path}"), 6, path.string());
            EXPECT_EQ(info.error().message(), expected) << c.name;
        }
    }
    EXPECT_EQ(reads, 0) << "the record is not read when both overrides are given";
}

// A token path naming something that is no readable file of a sensible size fails at once, as an
// unreadable token file; a link to nothing counts as no file.
TEST_F(ConnectionInfoTest, ATokenPathThatIsNoReadableFileFailsAtOnce) {
    setenv("MORVESSA_DAEMON_BASE_URL", "http://127.0.0.1:1", 1);
    zq_testing::WithoutFileAccessOverride as_a_user;
    ASSERT_EQ(as_a_user.failure(), "");
    for (auto damage : zq_testing::kEveryDamage) {
        const auto path = dir / std::string(zq_testing::damage_name(damage));
        zq_testing::plant_damage(path, damage, zq_platform::kRecordFileLimit, "tok");
        setenv("MORVESSA_DAEMON_TOKEN_PATH", path.c_str(), 1);
        auto info =
            std::async(std::launch::async, [&] { return load_daemon_connection_info(reader()); });
        if (info.wait_for(std::chrono::seconds(2)) != std::future_status::ready) {
            ADD_FAILURE() << "still reading " << path << " after 2 s";
            std::abort();  // the stuck read cannot be stopped; end here rather than hang
        }
        auto result = info.get();
        ASSERT_FALSE(result) << path;
        EXPECT_EQ(result.error().message(), "failed to read daemon auth token at " + path.string());
    }
    const auto dangling = dir / "dangling";
    std::filesystem::create_symlink(dir / "nowhere", dangling);
    setenv("MORVESSA_DAEMON_TOKEN_PATH", dangling.c_str(), 1);
    auto info = load_daemon_connection_info(reader());
    ASSERT_FALSE(info);
    EXPECT_EQ(info.error().message(),
              "daemon auth token not found at " + dangling.string() + " (is the daemon running?)");
}

TEST_F(ConnectionInfoTest, RecordFailureIsPassedOnUnchanged) {
    record_error = ChainError("failed to parse daemon connection file at /x/daemon.conn");
    auto info = load_daemon_connection_info(reader());
    ASSERT_FALSE(info);
    EXPECT_EQ(info.error().message(), "failed to parse daemon connection file at /x/daemon.conn");
}

TEST(WsUrl, DerivedFromBaseUrl) {
    EXPECT_EQ(derive_ws_url("http://127.0.0.1:42715"), "ws://127.0.0.1:42715/ws");
    EXPECT_EQ(derive_ws_url("https://h"), "wss://h/ws");
    EXPECT_EQ(derive_ws_url("http://h/http://x"), "ws://h/ws://x/ws");
    EXPECT_EQ(derive_ws_url("ftp://h"), "ftp://h/ws");
}

TEST(DebugForm, TokenIsRedacted) {
    DaemonConnectionInfo info{"http://127.0.0.1:1", "ws://127.0.0.1:1/ws", "top-secret", 7};
    std::ostringstream out;
    out << info;
    EXPECT_THAT(out.str(), ::testing::Not(::testing::HasSubstr("top-secret")));
    EXPECT_THAT(out.str(), ::testing::HasSubstr("http://127.0.0.1:1"));
    EXPECT_EQ(debug_string(info), out.str());
}

}  // namespace
}  // namespace zq_daemon_client
