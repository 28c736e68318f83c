#include "zq_daemon_process/records.hpp"

#include <gtest/gtest.h>

#include "zq_daemon_process/diag.hpp"
#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zdp = zq_daemon_process;
using zq_testing::TempFolder;
using zq_testing::write_text;

namespace {

class RecordsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        zdp::set_data_root_resolver([dir = dir_.path()] { return std::optional(dir); });
        zdp::testing::reset_pid_path_cache();
    }
    void TearDown() override {
        zdp::set_data_root_resolver({});
        zdp::testing::reset_pid_path_cache();
    }
    std::filesystem::path at(const char* name) const { return dir_.path() / name; }
    TempFolder dir_;
};

TEST_F(RecordsTest, PidRecordForms) {
    struct Case {
        const char* text;
        std::optional<zdp::DaemonPidMetadata> expected;  // none with `error` empty: absent
        bool error = false;
    };
    zdp::DaemonPidMetadata legacy{4242, zdp::DaemonMode::Standalone, 0,
                                  zdp::DaemonSpawnOrigin::Unknown, ""};
    zdp::DaemonPidMetadata full{77, zdp::DaemonMode::Standalone, 1700, zdp::DaemonSpawnOrigin::Gui,
                                "1.0.0"};
    zdp::DaemonPidMetadata in_process{9, zdp::DaemonMode::InProcess, 5,
                                      zdp::DaemonSpawnOrigin::Unknown, ""};
    zdp::DaemonPidMetadata plus{12, zdp::DaemonMode::Standalone, 0, zdp::DaemonSpawnOrigin::Unknown,
                                ""};
    const Case cases[] = {
        {"  4242 \n", legacy},
        {"+12", plus},
        {" \n\t ", std::nullopt},
        {R"({"pid":77,"mode":"standalone","startedAtMs":1700,"spawnedBy":"gui","packageVersion":"1.0.0","extra":[1]})",
         full},
        {R"({"pid":9,"mode":"in_process","startedAtMs":5})", in_process},
        {"-5", std::nullopt, true},
        {"4294967296", std::nullopt, true},
        {"abc", std::nullopt, true},
        {R"({"pid":9,"mode":"hosted","startedAtMs":5})", std::nullopt, true},
        {R"({"pid":9,"mode":"standalone","startedAtMs":5,"spawnedBy":"robot"})", std::nullopt,
         true},
        {R"({"pid":9,"pid":10,"mode":"standalone","startedAtMs":5})", std::nullopt, true},
        {R"({"pid":9,"mode":"standalone","startedAtMs":5} x)", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_text(at(".daemon-pid"), c.text);
        auto r = zdp::read_pid_metadata();
        if (c.error) {
            ASSERT_FALSE(r.has_value());
            EXPECT_EQ(r.error().message(), "failed to parse daemon pid file " +
                                               at(".daemon-pid").string() +
                                               " as JSON metadata or u32");
            EXPECT_NE(r.error().cause(), nullptr);
        } else {
            ASSERT_TRUE(r.has_value()) << r.error().chain();
            EXPECT_EQ(*r, c.expected);
        }
    }
}

TEST_F(RecordsTest, APidRecordThatCannotBeReadIsAnErrorNotAnAbsentRecord) {
    std::filesystem::create_directory(at(".daemon-pid"));
    auto r = zdp::read_pid_metadata();
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "failed to read daemon pid file " + at(".daemon-pid").string());
}

TEST_F(RecordsTest, MissingPidRecordIsNone) {
    auto r = zdp::read_pid_metadata();
    ASSERT_TRUE(r.has_value());
    EXPECT_FALSE(r->has_value());
}

TEST_F(RecordsTest, ConnectionRecordValidation) {
    const std::string good =
        R"({"format":1,"host":"127.0.0.1","port":4100,"token":"t0k","pid":5,"startedAtMs":9,"more":true})";
    write_text(at("daemon.conn"), "\n " + good + " \n");
    auto ok = zdp::read_daemon_conn();
    ASSERT_TRUE(ok.has_value()) << ok.error().chain();
    ASSERT_TRUE(ok->has_value());
    EXPECT_EQ((*ok)->host, "127.0.0.1");
    EXPECT_EQ((*ok)->port, 4100);
    EXPECT_EQ((*ok)->token, "t0k");
    EXPECT_EQ((*ok)->pid, 5u);

    const std::string path = at("daemon.conn").string();
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {R"({"format":2,"host":"127.0.0.1","port":1,"token":"t","pid":5,"startedAtMs":9})",
         "unsupported daemon connection file format 2 at " + path + " (expected 1)"},
        {R"({"format":1,"host":"127.0.0.1","port":1,"pid":5,"startedAtMs":9})",
         "failed to parse daemon connection file at " + path},
        {"", "failed to parse daemon connection file at " + path},
        {R"({"format":1,"host":"127.0.0.1","port":65536,"token":"t","pid":5,"startedAtMs":9})",
         "failed to parse daemon connection file at " + path},
        {R"({"format":1,"format":1,"host":"h","port":1,"token":"t","pid":5,"startedAtMs":9})",
         "failed to parse daemon connection file at " + path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        write_text(at("daemon.conn"), c.text);
        auto r = zdp::read_daemon_conn();
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(), c.message);
    }
}

TEST_F(RecordsTest, StartupConnectionRecordLiesInTheDataFolder) {
    auto p = zdp::daemon_startup_conn_path();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, at("daemon-startup.conn"));
    auto none = zdp::read_conn_file(*p);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
}

TEST(RecordsNoDataFolder, PidFailureIsCachedAndConnReportsTheFolder) {
    zdp::set_data_root_resolver([] { return std::optional<std::filesystem::path>(); });
    zdp::testing::reset_pid_path_cache();
    for (int i = 0; i < 2; ++i) {
        auto r = zdp::read_pid_metadata();
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().message(),
                  "failed to resolve application directories: the system data-local directory is "
                  "unavailable");
    }
    // The cached failure stays even once a folder could be resolved.
    TempFolder dir;
    zdp::set_data_root_resolver([p = dir.path()] { return std::optional(p); });
    EXPECT_FALSE(zdp::read_pid_metadata().has_value());
    zdp::set_data_root_resolver([] { return std::optional<std::filesystem::path>(); });
    auto conn = zdp::read_daemon_conn();
    ASSERT_FALSE(conn.has_value());
    EXPECT_EQ(conn.error().message(), "the system data-local directory is unavailable");
    zdp::set_data_root_resolver({});
    zdp::testing::reset_pid_path_cache();
}

TEST_F(RecordsTest, HandoverRecord) {
    std::vector<zdp::diag::Event> events;
    auto old = zdp::diag::set_sink([&](const zdp::diag::Event& e) { events.push_back(e); });
    EXPECT_FALSE(zdp::read_handover_record(dir_.path()).has_value());
    EXPECT_TRUE(events.empty());

    write_text(at(".dezuvov-handover.json"), R"({"target_mode":"service","generation":3})");
    auto rec = zdp::read_handover_record(dir_.path());
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->target_mode, "service");
    EXPECT_EQ(rec->generation, 3u);

    write_text(at(".dezuvov-handover.json"), R"({"target_mode":"service"})");
    EXPECT_FALSE(zdp::read_handover_record(dir_.path()).has_value());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].level, zdp::diag::Level::Warn);
    EXPECT_EQ(events[0].message, "corrupt handover record; ignoring (will not block spawn)");
    EXPECT_EQ(events[0].fields.at("path").as_string(), at(".dezuvov-handover.json").string());
    zdp::diag::set_sink(old);
}

}  // namespace

#include <zq_testing/log_capture.hpp>

namespace {

TEST(DiagForwarding, WithoutASinkLinesReachTheShellLog) {
    std::vector<std::string> lines;
    {
        zq_testing::LogCapture logs;
        ASSERT_TRUE(logs.installed());
        auto previous = zdp::diag::set_sink({});
        zdp::diag::log(zdp::diag::Level::Warn, "zq_desktop::daemon_probe", "forwarded line",
                       {{"pid", 42}, {"reason", "process is not running"}, {"retryable", false}},
                       "startup.cold_launch_actions");
        zdp::diag::set_sink(previous);
        lines = logs.lines();
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("forwarded line"), std::string::npos);
    EXPECT_NE(lines[0].find("process is not running"), std::string::npos);
    EXPECT_NE(lines[0].find("zq_desktop::daemon_probe"), std::string::npos);
}

}  // namespace
