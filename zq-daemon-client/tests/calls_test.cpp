#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "support.hpp"
#include "zq_daemon_client/clipboard.hpp"
#include "zq_daemon_client/http/settings.hpp"
#include "zq_daemon_client/queries.hpp"
#include "zq_daemon_client/search.hpp"

namespace zq_daemon_client::testing {
namespace {

namespace json = boost::json;
namespace contract = zq_daemon_contract;
using ::testing::HasSubstr;

using CallsTest = DaemonTest;

// The last recorded request for a path.
json::object last_request(fake_daemon::testing::FakeDaemonProcess& daemon,
                          const std::string& path) {
    auto all = daemon.requests();
    EXPECT_TRUE(all);
    json::object found;
    for (const auto& request : *all)
        if (request.as_object().at("path").as_string() == path) found = request.as_object();
    return found;
}

TEST_F(CallsTest, SettingsPatchLeavesUntouchedThreeStateFieldsAlone) {
    // The user's choices, as the pages would have stored them.
    json::object general{{"language", "de"},          {"deviceName", "Desk"},
                         {"updateChannel", "beta"},   {"themeColor", "ocean"},
                         {"themeColorLight", "sand"}, {"themeColorDark", "night"}};
    auto settings = daemon->data("settings");
    ASSERT_TRUE(settings);
    for (const auto& [key, value] : general)
        settings->as_object()["general"].as_object()[key] = value;
    ASSERT_TRUE(daemon->set_data("settings", *settings));

    contract::SettingsPatchDto patch;
    patch.general = contract::GeneralSettingsPatchDto{};
    patch.general->auto_start = true;
    auto result = run_sync(http::update_daemon_settings(*client, std::move(patch)));
    ASSERT_TRUE(result) << result.error().display();
    EXPECT_TRUE(result->success);
    EXPECT_FALSE(result->restart_required);

    auto fetched = run_sync(http::fetch_daemon_settings(*client));
    ASSERT_TRUE(fetched) << fetched.error().display();
    EXPECT_TRUE(fetched->general.auto_start);
    EXPECT_EQ(fetched->general.language, "de");
    EXPECT_EQ(fetched->general.device_name, "Desk");
    EXPECT_EQ(fetched->general.update_channel, contract::UpdateChannel::Beta);
    EXPECT_EQ(fetched->general.theme_color, "ocean");
    EXPECT_EQ(fetched->general.theme_color_light, "sand");
    EXPECT_EQ(fetched->general.theme_color_dark, "night");

    auto sent = last_request(*daemon, "/settings");
    EXPECT_EQ(sent.at("method").as_string(), "GET");  // the fetch came last
    auto requests = daemon->requests();
    bool saw_put = false;
    for (const auto& request : *requests) {
        const auto& r = request.as_object();
        if (r.at("method").as_string() != "PUT") continue;
        saw_put = true;
        EXPECT_EQ(r.at("headers").as_object().at("Content-Type").as_string(), "application/json");
        auto body = json::parse(r.at("body").as_string()).as_object();
        EXPECT_FALSE(body.at("general").as_object().contains("language"));
        EXPECT_EQ(body.at("sync"), nullptr);
    }
    EXPECT_TRUE(saw_put);

    // Clearing one field removes exactly that one.
    contract::SettingsPatchDto clear;
    clear.general = contract::GeneralSettingsPatchDto{};
    clear.general->language = contract::ThreeState<std::string>::cleared();
    ASSERT_TRUE(run_sync(http::update_daemon_settings(*client, std::move(clear))));
    auto after = run_sync(http::fetch_daemon_settings(*client));
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->general.language);
    EXPECT_EQ(after->general.device_name, "Desk");
}

TEST_F(CallsTest, SettingsFailuresMapToTheirVariants) {
    ASSERT_TRUE(daemon->script({{"path", "/settings"}, {"body", ""}, {"times", 1}}));
    auto empty = run_sync(http::fetch_daemon_settings(*client));
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().kind, DaemonClientError::Kind::Decode);

    auto settings = daemon->data("settings");
    settings->as_object()["general"].as_object().erase("theme");
    ASSERT_TRUE(daemon->set_data("settings", *settings));
    auto missing = run_sync(http::fetch_daemon_settings(*client));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, DaemonClientError::Kind::Decode);
    EXPECT_THAT(missing.error().display(), HasSubstr("missing field `theme`"));

    ASSERT_TRUE(
        daemon->script({{"path", "/settings"},
                        {"method", "PUT"},
                        {"body", R"({"data":{"success":false,"restartRequired":true},"ts":1})"},
                        {"times", 1}}));
    auto declined = run_sync(http::update_daemon_settings(*client, {}));
    ASSERT_TRUE(declined);
    EXPECT_FALSE(declined->success);
    EXPECT_TRUE(declined->restart_required);

    ASSERT_TRUE(daemon->script({{"path", "/settings"},
                                {"method", "PUT"},
                                {"body", R"({"data":{"success":true},"ts":1})"},
                                {"times", 1}}));
    auto incomplete = run_sync(http::update_daemon_settings(*client, {}));
    ASSERT_FALSE(incomplete);
    EXPECT_EQ(incomplete.error().kind, DaemonClientError::Kind::Decode);
}

TEST_F(CallsTest, SearchQueryStringAndReply) {
    json::array items;
    for (int i = 0; i < 3; ++i)
        items.push_back(json::object{{"entryId", "e" + std::to_string(i)},
                                     {"contentType", "text"},
                                     {"activeTimeMs", 1000 + i},
                                     {"tags", json::array{"link"}},
                                     {"textPreview", "a b&c"},
                                     {"mimeType", "text/plain"},
                                     {"fileExtensions", json::array{}},
                                     {"fileNames", json::array{}},
                                     {"filePaths", json::array{}},
                                     {"linkUrls", json::array{}}});
    ASSERT_TRUE(daemon->set_data("search.items", items));

    contract::SearchQueryParams browse;
    browse.limit = 1;
    auto first = run_sync(search::search_query(*client, browse));
    ASSERT_TRUE(first) << first.error().display();
    EXPECT_EQ(first->items.size(), 1u);
    EXPECT_EQ(first->total, 3u);
    EXPECT_TRUE(first->has_more);
    EXPECT_EQ(last_request(*daemon, "/search/query").at("query").as_string(),
              "query=&limit=1&offset=0");

    contract::SearchQueryParams search;
    search.query = "a b&c";
    search.limit = 10;
    search.tags = {"link", "favorited"};
    search.from_ms = -5;
    auto found = run_sync(search::search_query(*client, search));
    ASSERT_TRUE(found) << found.error().display();
    EXPECT_EQ(last_request(*daemon, "/search/query").at("query").as_string(),
              "query=a+b%26c&limit=10&offset=0&fromMs=-5&tags=link%2Cfavorited");
}

TEST_F(CallsTest, KeyringUnlockSuccessTable) {
    struct Case {
        const char* data;
        bool expected;
    };
    const Case cases[] = {{R"({"success":false})", false},
                          {R"({"success":true})", true},
                          {"{}", true},
                          {R"({"success":"no"})", true},
                          {R"({"success":null})", true},
                          {"null", true},
                          {"[]", true}};
    for (const auto& c : cases) {
        std::string body = std::string(R"({"data":)") + c.data + R"(,"ts":1})";
        ASSERT_TRUE(daemon->script({{"path", "/encryption/unlock"}, {"body", body}, {"times", 1}}));
        auto unlocked = run_sync(request_keyring_unlock(*client));
        ASSERT_TRUE(unlocked) << c.data << ": " << unlocked.error().display();
        EXPECT_EQ(*unlocked, c.expected) << c.data;
    }
    ASSERT_TRUE(daemon->script({{"path", "/encryption/unlock"}, {"body", R"({"data":{}})"}}));
    auto no_ts = run_sync(request_keyring_unlock(*client));
    ASSERT_FALSE(no_ts);
    EXPECT_EQ(no_ts.error().kind, DaemonClientError::Kind::Decode);
}

TEST_F(CallsTest, EncryptionStateLockedIsStatusError) {
    ASSERT_TRUE(daemon->script({{"path", "/encryption/state"},
                                {"status", 423},
                                {"body", R"({"code":"session_locked","message":"locked"})"}}));
    auto state = run_sync(fetch_encryption_state(*client));
    ASSERT_FALSE(state);
    EXPECT_EQ(
        state.error().display(),
        "daemon request /encryption/state failed with status 423 Locked [session_locked]: locked");
    ASSERT_TRUE(daemon->clear_scripts());
    auto fine = run_sync(fetch_encryption_state(*client));
    ASSERT_TRUE(fine);
    EXPECT_TRUE(fine->initialized);  // the stand-in starts set up
    auto recovery = run_sync(fetch_profile_recovery(*client));
    ASSERT_TRUE(recovery) << recovery.error().display();
    EXPECT_TRUE(recovery->background_ready);
}

TEST_F(CallsTest, SmallCallsRoundTrip) {
    ASSERT_TRUE(daemon->set_data(
        "pairedDevices",
        json::parse(R"([{"peerId":"p1","deviceName":"Laptop","pairingState":"Trusted",
                                                  "connected":true,"channel":"direct"}])")));
    auto devices = run_sync(list_paired_devices(*client));
    ASSERT_TRUE(devices) << devices.error().display();
    ASSERT_EQ(devices->size(), 1u);
    EXPECT_EQ(devices->at(0).device_name, "Laptop");

    auto setup = run_sync(setup_v2::fetch_setup_state(*client));
    ASSERT_TRUE(setup);
    EXPECT_TRUE(setup->has_completed);

    auto captured = run_sync(clipboard::capture_current_clipboard(*client));
    ASSERT_TRUE(captured);
    EXPECT_FALSE(captured->entry_id);

    // The stand-in restores only what its history holds.
    ASSERT_TRUE(
        daemon->request("POST", "/__control/clipboard/capture", R"({"id":"entry/1","text":"x"})"));
    ASSERT_TRUE(run_sync(clipboard::restore_clipboard_entry(*client, "entry/1")));
    EXPECT_EQ(count_requests("/clipboard/restore/entry%2F1"), 1u);
    auto refused = run_sync(clipboard::restore_clipboard_entry(*client, ".."));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "dynamic URL path segment cannot be `.` or `..`");

    auto cancelled =
        run_sync(clipboard::cancel_entry_receive(*client, "e1", {"attempt-7", std::nullopt}));
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->outcome, "cancelled");
    EXPECT_EQ(last_request(*daemon, "/clipboard/entries/e1/receive/cancel").at("body").as_string(),
              R"({"attemptId":"attempt-7"})");

    ASSERT_TRUE(daemon->set_data("encryption.state",
                                 json::object{{"initialized", false}, {"sessionReady", false}}));
    auto exported = run_sync(config::request_config_export(*client, {"/tmp/x.zqbundle"}));
    ASSERT_FALSE(exported);
    EXPECT_EQ(exported.error().kind, DaemonClientError::Kind::Status);
    EXPECT_EQ(exported.error().code, "NOT_INITIALIZED");

    contract::MemberSyncPreferencesPatchDto patch;
    patch.send_enabled = false;
    auto patched = run_sync(update_member_sync_preferences(*client, "peer 1", patch));
    ASSERT_TRUE(patched) << patched.error().display();
    EXPECT_TRUE(patched->success);
    auto prefs = run_sync(fetch_member_sync_preferences(*client, "peer 1"));
    ASSERT_TRUE(prefs) << prefs.error().display();
    EXPECT_FALSE(prefs->send_enabled);
    EXPECT_TRUE(prefs->receive_enabled);
    EXPECT_EQ(count_requests("/member/peer%201/sync-preferences"), 2u);
    auto bad = run_sync(fetch_member_sync_preferences(*client, "."));
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().path_error);
}

TEST_F(CallsTest, UnreadableBodies) {
    ASSERT_TRUE(daemon->script({{"path", "/settings"},
                                {"status", 500},
                                {"body", "partial"},
                                {"truncate", true},
                                {"times", 1}}));
    auto failed = run_sync(http::fetch_daemon_settings(*client));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, DaemonClientError::Kind::Status);
    EXPECT_EQ(failed.error().status, 500u);
    EXPECT_EQ(failed.error().message, "<failed to read body>");

    ASSERT_TRUE(daemon->script(
        {{"path", "/settings"}, {"status", 200}, {"body", "{"}, {"truncate", true}, {"times", 1}}));
    auto cut = run_sync(http::fetch_daemon_settings(*client));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error().kind, DaemonClientError::Kind::Decode);

    ASSERT_TRUE(daemon->script({{"path", "/presence/opportunity"},
                                {"status", 204},
                                {"body", "x"},
                                {"truncate", true},
                                {"times", 1}}));
    EXPECT_TRUE(
        run_sync(http::call_status_only(*client, http::Method::Post, "/presence/opportunity")));
}

}  // namespace
}  // namespace zq_daemon_client::testing
