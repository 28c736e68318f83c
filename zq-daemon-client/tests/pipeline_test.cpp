#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support.hpp"
#include "zq_daemon_client/session.hpp"

namespace zq_daemon_client::testing {
namespace {

namespace json = boost::json;
using http::Method;
using ::testing::HasSubstr;

struct Echo {
    std::string value;
};

zq::Result<json::value, DaemonClientError> get_settings_raw(const DaemonQueryClient& client) {
    auto document = run_sync(http::call_enveloped_document(client, Method::Get, "/settings"));
    if (!document) return zq::fail(document.error());
    return document->root;
}

using PipelineTest = DaemonTest;

TEST_F(PipelineTest, ExchangeSendsBearerAndOrderedBody) {
    auto http_client = http::HttpClient::build();
    ASSERT_TRUE(http_client);
    auto reply =
        run_sync(exchange_session_token(**http_client, info_for(*daemon), kGuiClientType, 4242));
    ASSERT_TRUE(reply) << reply.error().chain();
    EXPECT_THAT(reply->session_token, ::testing::StartsWith("s-"));
    // What the stand-in reports, passed on as it stands.
    EXPECT_EQ(reply->expires_in_secs, 900);
    EXPECT_EQ(reply->refresh_at_secs, 600);

    auto requests = daemon->requests();
    ASSERT_TRUE(requests);
    ASSERT_EQ(requests->size(), 1u);
    const auto& request = requests->at(0).as_object();
    EXPECT_EQ(request.at("method").as_string(), "POST");
    EXPECT_EQ(request.at("path").as_string(), "/auth/connect");
    EXPECT_EQ(request.at("body").as_string(), R"({"clientType":"gui","pid":4242})");
    const auto& headers = request.at("headers").as_object();
    EXPECT_EQ(headers.at("Authorization").as_string(), "Bearer " + daemon->token());
    EXPECT_EQ(headers.at("Content-Type").as_string(), "application/json");
}

TEST_F(PipelineTest, SessionTokenIsReusedUntil270SecondsAndAfterSetIsRenewed) {
    clock.set(1'000'000);
    ASSERT_TRUE(get_settings_raw(*client));
    EXPECT_EQ(count_requests("/auth/connect"), 1u);

    clock.set(1'000'000 + 269);
    ASSERT_TRUE(get_settings_raw(*client));
    EXPECT_EQ(count_requests("/auth/connect"), 1u) << "still 31 s left: reused";

    clock.set(1'000'000 + 270);
    ASSERT_TRUE(get_settings_raw(*client));
    EXPECT_EQ(count_requests("/auth/connect"), 2u) << "only 30 s left: exchanged again";

    ASSERT_TRUE(get_settings_raw(*client));
    EXPECT_EQ(count_requests("/auth/connect"), 2u);

    state->set(info_for(*daemon));
    ASSERT_TRUE(get_settings_raw(*client));
    EXPECT_EQ(count_requests("/auth/connect"), 3u) << "a new connection drops the cached token";

    auto requests = daemon->requests();
    ASSERT_TRUE(requests);
    for (const auto& request : *requests) {
        const auto& object = request.as_object();
        if (object.at("path").as_string() != "/settings") continue;
        EXPECT_THAT(std::string(object.at("headers").as_object().at("Authorization").as_string()),
                    ::testing::StartsWith("Session s-"));
    }
}

TEST_F(PipelineTest, NotConnectedSendsNothing) {
    auto empty = DaemonConnectionState::create(clock.clock());
    DaemonQueryClient unconnected(client->http_handle(), empty);
    auto reply = get_settings_raw(unconnected);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, DaemonClientError::Kind::NotConnected);
    EXPECT_EQ(reply.error().display(), "daemon connection info is not available");
    auto requests = daemon->requests();
    ASSERT_TRUE(requests);
    EXPECT_TRUE(requests->empty());
}

struct StatusCase {
    const char* name;
    unsigned status;
    const char* body;
    std::optional<std::string> code;
    std::string message;
    std::string display;
};

class StatusErrorTest : public DaemonTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusErrorTest, ErrorBodyBecomesStatusError) {
    const auto& c = GetParam();
    ASSERT_TRUE(
        daemon->script({{"path", "/encryption/state"}, {"status", c.status}, {"body", c.body}}));
    auto reply = run_sync(http::call_enveloped_document(*client, Method::Get, "/encryption/state"));
    ASSERT_FALSE(reply);
    const auto& error = reply.error();
    EXPECT_EQ(error.kind, DaemonClientError::Kind::Status);
    EXPECT_EQ(error.status, c.status);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.message, c.message);
    EXPECT_EQ(error.display(), c.display);
    EXPECT_EQ(error.cause(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, StatusErrorTest,
    ::testing::Values(
        StatusCase{"CodeAndMessage", 423, R"({"code":"session_locked","message":"M"})",
                   "session_locked", "M",
                   "daemon request /encryption/state failed with status 423 Locked "
                   "[session_locked]: M"},
        StatusCase{"PlainText", 500, "boom", std::nullopt, "boom",
                   "daemon request /encryption/state failed with status 500 Internal Server "
                   "Error: boom"},
        StatusCase{
            "CodeWithoutMessage", 404, R"({"code":"x"})", "x", R"({"code":"x"})",
            R"(daemon request /encryption/state failed with status 404 Not Found [x]: {"code":"x"})"},
        StatusCase{
            "TrailingComma", 400, R"({"code":"x",})", std::nullopt, R"({"code":"x",})",
            R"(daemon request /encryption/state failed with status 400 Bad Request: {"code":"x",})"},
        StatusCase{
            "TwoObjects", 400, R"({"code":"x"}{})", std::nullopt, R"({"code":"x"}{})",
            R"(daemon request /encryption/state failed with status 400 Bad Request: {"code":"x"}{})"},
        StatusCase{"EmptyMessageKept", 409, R"({"code":"c","message":""})", "c", "",
                   "daemon request /encryption/state failed with status 409 Conflict [c]: "},
        StatusCase{"NonStandardStatus", 599, "odd", std::nullopt, "odd",
                   "daemon request /encryption/state failed with status 599 <unknown status "
                   "code>: odd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PipelineTest, TwoHundredWithoutTsIsDecodeError) {
    ASSERT_TRUE(daemon->script({{"path", "/settings"}, {"body", R"({"data":{}})"}}));
    auto reply = get_settings_raw(*client);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, DaemonClientError::Kind::Decode);
    EXPECT_THAT(reply.error().display(),
                HasSubstr("failed to decode daemon response for /settings: "));
    EXPECT_THAT(reply.error().display(), HasSubstr("missing field `ts`"));
    ASSERT_NE(reply.error().cause(), nullptr);
}

TEST_F(PipelineTest, EnvelopeRejectsTrailingTextAndRepeatedData) {
    for (const char* body : {R"({"data":1,"ts":1} x)", R"({"data":1,"data":2,"ts":1})", ""}) {
        ASSERT_TRUE(daemon->script({{"path", "/settings"}, {"body", body}, {"times", 1}}));
        auto reply = get_settings_raw(*client);
        ASSERT_FALSE(reply) << body;
        EXPECT_EQ(reply.error().kind, DaemonClientError::Kind::Decode) << body;
    }
}

TEST_F(PipelineTest, StatusOnlyCallIgnoresBody) {
    ASSERT_TRUE(daemon->script({{"path", "/presence/opportunity"}, {"body", "not json"}}));
    auto reply = run_sync(http::call_status_only(*client, Method::Post, "/presence/opportunity"));
    EXPECT_TRUE(reply);
}

TEST_F(PipelineTest, DroppedConnectionIsTransportError) {
    ASSERT_TRUE(daemon->script({{"path", "/settings"}, {"drop", true}}));
    auto reply = get_settings_raw(*client);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, DaemonClientError::Kind::Transport);
    EXPECT_THAT(reply.error().display(), HasSubstr("failed to call daemon route /settings: "));
}

TEST_F(PipelineTest, RejectedBearerIsAuthErrorWithDaemonBody) {
    auto info = info_for(*daemon);
    info.token = "wrong-token";
    state->set(info);
    auto reply = get_settings_raw(*client);
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, DaemonClientError::Kind::Auth);
    EXPECT_EQ(reply.error().display(),
              "failed to authorize daemon request /settings: session token exchange failed with "
              "status 401 Unauthorized: "
              R"({"code":"unauthorized","message":"a valid bearer token is required"})");
    EXPECT_THAT(reply.error().display(), ::testing::Not(HasSubstr("wrong-token")));
}

TEST_F(PipelineTest, ExchangeReplyWithoutExpiryFailsToDecode) {
    ASSERT_TRUE(
        daemon->script({{"path", "/auth/connect"},
                        {"body", R"({"data":{"sessionToken":"t","refreshAtSecs":1},"ts":1})"}}));
    auto http_client = http::HttpClient::build();
    auto reply =
        run_sync(exchange_session_token(**http_client, info_for(*daemon), kGuiClientType, 1));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message(), "failed to decode session token exchange response");
    ASSERT_NE(reply.error().cause(), nullptr);
    EXPECT_THAT(reply.error().cause()->message(), HasSubstr("expiresInSecs"));
}

TEST_F(PipelineTest, ExchangeWithUnreadableErrorBodyShowsNothingAfterColon) {
    ASSERT_TRUE(daemon->script(
        {{"path", "/auth/connect"}, {"status", 503}, {"body", "partial"}, {"truncate", true}}));
    auto http_client = http::HttpClient::build();
    auto reply =
        run_sync(exchange_session_token(**http_client, info_for(*daemon), kGuiClientType, 1));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().message(),
              "session token exchange failed with status 503 Service Unavailable: ");
}

TEST_F(PipelineTest, DeadDaemonGivesAuthThenTransportErrors) {
    ASSERT_TRUE(get_settings_raw(*client));  // a session token is now cached
    daemon->kill_hard();
    auto cached = get_settings_raw(*client);
    ASSERT_FALSE(cached);
    EXPECT_EQ(cached.error().kind, DaemonClientError::Kind::Transport);
    EXPECT_THAT(cached.error().display(), HasSubstr("error trying to connect"));

    state->set(info_for(*daemon));  // a new connection needs a new token first
    auto fresh = get_settings_raw(*client);
    ASSERT_FALSE(fresh);
    EXPECT_EQ(fresh.error().display(),
              "failed to authorize daemon request /settings: failed to send session token "
              "exchange request");
}

TEST_F(PipelineTest, NewConnectionDuringExchangeKeepsTokenUncached) {
    auto snapshot = state->snapshot();
    ASSERT_TRUE(snapshot);
    // The connection changes after the snapshot was taken, as if during the exchange.
    state->set(info_for(*daemon));
    auto token = run_sync(ensure_session_token(client->http(), state, *snapshot, 1));
    ASSERT_TRUE(token) << token.error().chain();
    EXPECT_FALSE(state->cached_session_token(state->generation(), clock.now->load()));
    EXPECT_FALSE(state->cached_session_token(snapshot->generation, clock.now->load()));
}

TEST_F(PipelineTest, OtherClientTypesExchangeForEveryRequest) {
    DaemonQueryClient cli(client->http_handle(), state, "cli");
    ASSERT_TRUE(get_settings_raw(cli));
    ASSERT_TRUE(get_settings_raw(cli));
    EXPECT_EQ(count_requests("/auth/connect"), 2u);
}

TEST(TransportSecurity, PlainHttpToRemoteHostIsRefusedBeforeSending) {
    auto state = DaemonConnectionState::create();
    state->set({"http://192.0.2.10:8080", "ws://192.0.2.10:8080/ws", "secret-bearer", 1});
    auto client = DaemonQueryClient::create(state);
    ASSERT_TRUE(client);
    auto reply = run_sync(http::call_enveloped_document(*client, Method::Get, "/settings"));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error().kind, DaemonClientError::Kind::Auth);
    EXPECT_EQ(reply.error().display(),
              "failed to authorize daemon request /settings: refusing to send daemon credentials "
              "over unencrypted http to non-loopback host 192.0.2.10 (use https)");
    EXPECT_THAT(reply.error().display(), ::testing::Not(HasSubstr("secret-bearer")));
}

TEST(TransportSecurity, LoopbackTable) {
    for (const char* host : {"127.0.0.1", "127.1.2.3", "::1", "[::1]", "localhost", "LOCALHOST"})
        EXPECT_TRUE(http::is_loopback_host(host)) << host;
    for (const char* host : {"192.168.1.2", "example.com", "localhost.example.com", "::2", ""})
        EXPECT_FALSE(http::is_loopback_host(host)) << host;
    EXPECT_FALSE(http::check_credentials_transport("https://example.com/x"));
    EXPECT_FALSE(http::check_credentials_transport("ws://127.0.0.1:1/ws"));
    EXPECT_TRUE(http::check_credentials_transport("ws://example.com/ws"));
    EXPECT_TRUE(http::check_credentials_transport("http://[2001:db8::1]:80"));
}

TEST(TransportErrors, MalformedBaseUrlIsTransportFailure) {
    auto state = DaemonConnectionState::create();
    state->set({"not a url", "not a url/ws", "t", 1});
    auto client = DaemonQueryClient::create(state);
    ASSERT_TRUE(client);
    auto reply = run_sync(http::call_enveloped_document(*client, Method::Get, "/settings"));
    ASSERT_FALSE(reply);
    // The exchange is the first request to need the URL.
    EXPECT_EQ(reply.error().kind, DaemonClientError::Kind::Auth);
    EXPECT_THAT(reply.error().display(),
                HasSubstr("failed to send session token exchange request"));
}

TEST(PathSegments, EncodingTable) {
    struct Case {
        std::string in;
        std::string out;
    };
    for (const auto& c :
         {Case{"a b/c", "a%20b%2Fc"}, Case{"\xC3\xA9", "%C3%A9"}, Case{"...", "..."}, Case{"", ""},
          Case{"A-z_0.9~", "A-z_0.9~"}, Case{"%?#", "%25%3F%23"}}) {
        auto encoded = http::encode_path_segment(c.in);
        ASSERT_TRUE(encoded) << c.in;
        EXPECT_EQ(*encoded, c.out);
    }
    for (const char* bad : {".", ".."}) {
        auto encoded = http::encode_path_segment(bad);
        ASSERT_FALSE(encoded);
        EXPECT_EQ(encoded.error().message(), "dynamic URL path segment cannot be `.` or `..`");
    }
    EXPECT_EQ(*http::member_sync_preferences_path("peer 1"), "/member/peer%201/sync-preferences");
    EXPECT_FALSE(http::member_sync_preferences_path("."));
}

TEST(FormEncoding, BlankIsPlusAndSeparatorsAreEncoded) {
    EXPECT_EQ(http::form_encode({{"query", "a b&c"}, {"tags", "link,favorited"}, {"x", ""}}),
              "query=a+b%26c&tags=link%2Cfavorited&x=");
}

TEST(ErrorDebugForm, NamesVariantAndFields) {
    EXPECT_EQ(DaemonClientError::auth("/settings", "e").debug(),
              R"(Auth { path: "/settings", error: "e" })");
    EXPECT_EQ(DaemonClientError::status_error("/p", 404, std::nullopt, "m").debug(),
              R"(Status { path: "/p", status: 404 Not Found, code: None, message: "m" })");
}

}  // namespace
}  // namespace zq_daemon_client::testing
