#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <zq_daemon_contract/startup_status.hpp>

using namespace zq_daemon_contract::startup;

namespace {

constexpr const char* kFull =
    R"({"package_version":"1.4.0","service_ready":false,"service_failed":false,"progress":{"attempt_id":"a1","sequence":18446744073709551615,"state":"upgrading","elapsed_ms":1200,"upgrade":{"required":true,"recovering":false,"completed":false,"current_step":"converting_large_contents","steps":[{"step":"backing_up","processed":10,"total":10,"unit":"large_contents","warning_count":0,"completed":true},{"step":"converting_large_contents","processed":3,"total":null,"unit":null,"warning_count":null,"completed":false}]},"failure":{"reason":"storage_full","retryable":true},"allowed_actions":{"retry":true,"export_diagnostics":false}}})";

std::string progress_with(const std::string& inner) {
    return R"({"package_version":"1.0.0","service_ready":true,"service_failed":false,"progress":{)" +
           inner + "}}";
}

}  // namespace

TEST(StartupStatus, FullTreeReadsAndWritesBackExactly) {
    auto status = read_daemon_startup_status(kFull);
    ASSERT_TRUE(status) << status.error();
    EXPECT_EQ(status->progress.sequence, UINT64_MAX);
    EXPECT_EQ(status->progress.state, StartupStateDto::Upgrading);
    ASSERT_TRUE(status->progress.upgrade);
    EXPECT_EQ(status->progress.upgrade->steps.size(), 2u);
    EXPECT_EQ(boost::json::serialize(write_daemon_startup_status(*status)), kFull);
}

TEST(StartupStatus, AbsentOptionalsAreWrittenAsNull) {
    auto status = read_daemon_startup_status(
        "  " +
        progress_with(
            R"("attempt_id":"a","sequence":1,"state":"ready","elapsed_ms":5,"allowed_actions":{"retry":false,"export_diagnostics":true},"later":[1,2])") +
        "\n");
    ASSERT_TRUE(status) << status.error();
    EXPECT_FALSE(status->progress.upgrade);
    EXPECT_FALSE(status->progress.failure);
    EXPECT_EQ(
        boost::json::serialize(write_daemon_startup_status(*status)),
        R"({"package_version":"1.0.0","service_ready":true,"service_failed":false,"progress":{"attempt_id":"a","sequence":1,"state":"ready","elapsed_ms":5,"upgrade":null,"failure":null,"allowed_actions":{"retry":false,"export_diagnostics":true}}})");
    EXPECT_EQ(boost::json::serialize(write_daemon_startup_status(std::nullopt)), "null");
    EXPECT_EQ(write_startup_step_dto(StartupStepDto::ConvertingRelatedRecords),
              "converting_related_records");
}

TEST(StartupStatus, RejectsWhatItCannotRead) {
    const std::string actions = R"("allowed_actions":{"retry":false,"export_diagnostics":true})";
    const std::string head = R"("attempt_id":"a","sequence":1,"elapsed_ms":5,)";
    struct Case {
        std::string body;
        std::string reason_part;
    };
    const Case cases[] = {
        {progress_with(head + R"("state":"sleeping",)" + actions),
         "unknown variant, expected one of"},
        {progress_with(head + R"("state":"ready","allowed_actions":{"retry":false})"),
         "missing field `export_diagnostics`"},
        {progress_with(head + R"("state":"ready","state":"failed",)" + actions),
         "duplicate field `state`"},
        {progress_with(R"("attempt_id":"a","sequence":-1,"elapsed_ms":5,"state":"ready",)" +
                       actions),
         "invalid value: negative integer, expected u64 at `progress.sequence`"},
        {progress_with(R"("attempt_id":"a","sequence":1.5,"elapsed_ms":5,"state":"ready",)" +
                       actions),
         "invalid type: floating point"},
        {progress_with(head + R"("state":"ready",)" + actions) + " {}", "extra"},
        {"[]", "invalid type"},
    };
    for (const auto& c : cases) {
        auto r = read_daemon_startup_status(c.body);
        ASSERT_FALSE(r) << c.body;
        EXPECT_NE(r.error().find(c.reason_part), std::string::npos) << r.error();
    }
}

TEST(StartupStatus, StepOptionalAndRequiredMembers) {
    auto with_step = [](const std::string& step) {
        return progress_with(
            R"("attempt_id":"a","sequence":1,"elapsed_ms":5,"state":"upgrading","allowed_actions":{"retry":false,"export_diagnostics":true},"upgrade":{"required":true,"recovering":false,"completed":false,"steps":[)" +
            step + "]}");
    };
    EXPECT_TRUE(read_daemon_startup_status(
        with_step(R"({"step":"checking","processed":0,"completed":false})")));
    auto no_processed =
        read_daemon_startup_status(with_step(R"({"step":"checking","completed":false})"));
    ASSERT_FALSE(no_processed);
    EXPECT_EQ(no_processed.error(), "missing field `processed`");
    auto no_completed =
        read_daemon_startup_status(with_step(R"({"step":"checking","processed":1})"));
    ASSERT_FALSE(no_completed);
    EXPECT_EQ(no_completed.error(), "missing field `completed`");
}

TEST(VersionIsNewer, Table) {
    struct Case {
        std::optional<std::string_view> candidate;
        std::string_view baseline;
        bool newer;
    };
    const Case cases[] = {
        {" 1.0.1 \n", "1.0.0", true},
        {"1.0.0", "1.0.0", false},
        {"1.0.0-rc.1", "1.0.0", false},
        {"1.0.0", "1.0.0-rc.1", true},
        {"1.0.0-alpha.10", "1.0.0-alpha.9", true},
        {"1.0.0-alpha.beta", "1.0.0-alpha.1", true},
        {"1.0.0-alpha.1", "1.0.0-alpha", true},
        {"1.0.0+1", "1.0.0", true},
        {"1.0.0", "1.0.0+1", false},
        {"1.0.0+01", "1.0.0+1", true},
        {"1.0.0+2", "1.0.0+10", false},
        {"2.0.0", "1.99.99", true},
        {"1.10.0", "1.9.0", true},
        {"v1.0.1", "1.0.0", false},
        {"1.0", "1.0.0", false},
        {"01.0.1", "1.0.0", false},
        {"1.0.1-01", "1.0.0", false},
        {std::nullopt, "1.0.0", false},
        {"9.9.9", "not a version", false},
        {"9.9.9", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(version_is_newer(c.candidate, c.baseline), c.newer)
            << (c.candidate ? *c.candidate : "<none>") << " vs " << c.baseline;
    }
}
