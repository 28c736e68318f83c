#include "zq_daemon_client/probe.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "support.hpp"
#include "zq_daemon_contract/health.hpp"

namespace zq_daemon_client::testing {
namespace {

using namespace std::chrono;

boost::asio::awaitable<zq::Result<http::HttpResponse, http::HttpError>> get_health(
    const http::HttpClient& client, std::string base) {
    // Built as a named value: GCC 12 mishandles temporaries inside a co_await expression.
    http::HttpRequest request;
    request.url = base + "/health";
    auto reply = co_await client.send(std::move(request));
    co_return reply;
}

using ProbeTest = DaemonTest;

TEST_F(ProbeTest, HealthAnswersWithoutAnyToken) {
    auto probe = build_probe_http_client();
    ASSERT_TRUE(probe);
    auto reply = run_sync(get_health(**probe, daemon->base_url()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
    auto health = zq_daemon_contract::read_health_response(reply->body);
    ASSERT_TRUE(health) << health.error();
    EXPECT_EQ(health->status, "ok");
    EXPECT_EQ(health->package_version, "1.0.0");
    EXPECT_EQ(health->residency, zq_daemon_contract::Residency::Standalone);
    auto requests = daemon->requests();
    ASSERT_TRUE(requests);
    EXPECT_FALSE(requests->at(0).as_object().at("headers").as_object().contains("Authorization"));
}

TEST_F(ProbeTest, HangingRouteFailsAfterTwoSeconds) {
    ASSERT_TRUE(daemon->script({{"path", "/health"}, {"hang", true}}));
    auto probe = build_probe_http_client();
    ASSERT_TRUE(probe);
    auto started = steady_clock::now();
    auto reply = run_sync(get_health(**probe, daemon->base_url()));
    auto took = steady_clock::now() - started;
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, http::HttpError::Kind::Timeout);
    // The limit is what is checked here, not speed: generous upper bound for a loaded machine.
    EXPECT_GE(took, milliseconds(1900));
    EXPECT_LT(took, milliseconds(4000));
}

TEST_F(ProbeTest, SlowBodyWithinLimitSucceeds) {
    ASSERT_TRUE(daemon->script({{"path", "/health"}, {"delayMs", 100}, {"times", 1}}));
    auto probe = build_probe_http_client();
    auto reply = run_sync(get_health(**probe, daemon->base_url()));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200u);
}

TEST(HealthRecord, ReadingTable) {
    struct Case {
        const char* data;
        bool ok;
        const char* error_part;
    };
    const Case cases[] = {
        {R"({"status":"ok","packageVersion":"1","apiRevision":"r","residency":"serverHeadless"})",
         true, ""},
        {R"({"status":"starting","packageVersion":"1","apiRevision":"r"})", true, ""},
        {R"({"status":"ok","packageVersion":"1","apiRevision":"r","residency":null,"degradedReason":null})",
         true, ""},
        {R"({"status":"ok","packageVersion":"1","apiRevision":"r","residency":"server_headless"})",
         false, "unknown variant, expected one of `standalone`, `serverHeadless`, `oneshot`"},
        {R"({"status":"ok","packageVersion":"1","apiRevision":"r","residency":"Standalone"})",
         false, "unknown variant"},
        {R"({"status":"ok","packageVersion":"1"})", false, "missing field `apiRevision`"},
        {R"({"status":"ok","status":"ok","packageVersion":"1","apiRevision":"r"})", false,
         "duplicate field `status`"},
    };
    for (const auto& c : cases) {
        auto body = std::string(R"({"data":)") + c.data + R"(,"ts":1,"extra":[1]})";
        auto health = zq_daemon_contract::read_health_response(body);
        EXPECT_EQ(static_cast<bool>(health), c.ok) << c.data;
        if (!c.ok && !health.has_value()) {
            EXPECT_THAT(health.error(), ::testing::HasSubstr(c.error_part)) << c.data;
        }
    }
}

}  // namespace
}  // namespace zq_daemon_client::testing
