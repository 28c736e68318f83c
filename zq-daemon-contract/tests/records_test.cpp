#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "zq_daemon_contract/clipboard.hpp"
#include "zq_daemon_contract/envelope.hpp"
#include "zq_daemon_contract/member.hpp"
#include "zq_daemon_contract/paired_devices.hpp"
#include "zq_daemon_contract/search.hpp"

namespace zq_daemon_contract {
namespace {

namespace json = boost::json;

template <class T>
bool decodes(const std::string& data) {
    return static_cast<bool>(read_enveloped<T>(R"({"data":)" + data + R"(,"ts":1})"));
}

const char* kItem =
    R"({"entryId":"e","contentType":"text","activeTimeMs":-5,"tags":["link"],"mimeType":"text/plain",
        "fileExtensions":[],"fileNames":[],"filePaths":[],"linkUrls":[]})";

TEST(SearchRecords, ItemsAndTotals) {
    auto ok = read_enveloped<SearchQueryResultDto>(
        std::string(R"({"data":{"items":[)") + kItem +
        R"(],"total":1,"hasMore":false,"state":"weird"},"ts":1})");
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_FALSE(ok->items[0].text_preview);
    EXPECT_FALSE(ok->items[0].char_count);
    EXPECT_FALSE(ok->items[0].source_device);
    EXPECT_FALSE(ok->items[0].payload_state);
    EXPECT_EQ(ok->state, "weird");

    std::string without_names = kItem;
    without_names.replace(without_names.find(R"("fileNames":[],)"), 15, "");
    auto missing = read_enveloped<SearchQueryResultDto>(
        std::string(R"({"data":{"items":[)") + kItem + "," + without_names +
        R"(],"total":2,"hasMore":false,"state":"ready"},"ts":1})");
    ASSERT_FALSE(missing);
    EXPECT_THAT(missing.error(), ::testing::HasSubstr("missing field `fileNames`"));

    EXPECT_FALSE(decodes<SearchQueryResultDto>(
        R"({"items":[],"total":4294967296,"hasMore":false,"state":"ready"})"));
    EXPECT_FALSE(decodes<SearchQueryResultDto>(
        R"({"items":[],"total":-1,"hasMore":false,"state":"ready"})"));
    std::string fractional = kItem;
    fractional.insert(1, R"("charCount":12.0,)");
    EXPECT_FALSE(decodes<SearchResultDto>(fractional));
}

TEST(SearchRecords, QueryPairs) {
    SearchQueryParams p;
    p.limit = 1;
    auto pairs = search_query_pairs(p);
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[0], (std::pair<std::string, std::string>{"query", ""}));
    EXPECT_EQ(pairs[1].second, "1");
    EXPECT_EQ(pairs[2].second, "0");
    p.from_ms = -5;
    p.tags = {"link", "favorited"};
    p.operator_ = "and";
    p.time_preset = "today";
    pairs = search_query_pairs(p);
    std::vector<std::string> names;
    names.reserve(pairs.size());
    for (const auto& [name, value] : pairs) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"query", "limit", "offset", "operator", "timePreset",
                                               "fromMs", "tags"}));
    EXPECT_EQ(pairs[5].second, "-5");
    EXPECT_EQ(pairs[6].second, "link,favorited");
}

TEST(PairedDevices, MemberTable) {
    const char* full =
        R"({"peerId":"p","deviceName":"d","pairingState":"Trusted","connected":true,"channel":"lan"})";
    EXPECT_TRUE(decodes<std::vector<SpaceMemberDto>>(std::string("[") + full + "]"));
    EXPECT_TRUE(decodes<std::vector<SpaceMemberDto>>("[]"));
    EXPECT_FALSE(decodes<std::vector<SpaceMemberDto>>("null"));
    EXPECT_FALSE(decodes<std::vector<SpaceMemberDto>>(
        R"([{"peerId":"p","deviceName":"d","pairingState":"x","connected":"true","channel":"c"}])"));
    auto nulls = read_enveloped<std::vector<SpaceMemberDto>>(
        R"({"data":[{"peerId":"p","deviceName":"d","pairingState":"x","connected":false,"channel":"c",)"
        R"("lastSeenAtMs":null,"connectionAddress":null}],"ts":1})");
    ASSERT_TRUE(nulls);
    EXPECT_FALSE(nulls->at(0).last_seen_at_ms);
    EXPECT_FALSE(decodes<CurrentInvitation>(R"({"code":"c","expiresAtMs":1.5e12})"));
}

TEST(SetupAndClipboard, Replies) {
    EXPECT_TRUE(decodes<SetupStateResponse>(R"({"hasCompleted":true,"rePairingRequired":false})"));
    auto no_expiry = read_enveloped<SetupStateResponse>(
        R"({"data":{"hasCompleted":true,"rePairingRequired":false,"currentInvitation":{"code":"c"}},"ts":1})");
    ASSERT_FALSE(no_expiry);
    EXPECT_THAT(no_expiry.error(), ::testing::HasSubstr("expiresAtMs"));
    auto no_repair = read_enveloped<SetupStateResponse>(R"({"data":{"hasCompleted":true},"ts":1})");
    ASSERT_FALSE(no_repair);
    EXPECT_THAT(no_repair.error(), ::testing::HasSubstr("missing field `rePairingRequired`"));

    auto empty = read_enveloped<CaptureCurrentClipboardResponse>(R"({"data":{},"ts":1})");
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->entry_id);
    EXPECT_TRUE(decodes<CancelEntryReceiveResponse>(R"({"outcome":"something_new"})"));
    EXPECT_FALSE(decodes<ExportConfigResponse>(R"({"path":null})"));

    EXPECT_EQ(write_cancel_entry_receive_request({"a1", std::nullopt}), R"({"attemptId":"a1"})");
    EXPECT_EQ(write_export_config_request({"/tmp/x.zqbundle"}),
              R"({"targetPath":"/tmp/x.zqbundle"})");
}

TEST(MemberRecords, RepliesAndPeers) {
    const char* types =
        R"({"text":true,"image":true,"link":true,"file":true,"codeSnippet":true,"richText":true})";
    const char* partial =
        R"({"text":true,"image":true,"link":true,"file":true,"codeSnippet":true})";
    EXPECT_TRUE(decodes<MemberSyncPreferencesDto>(
        std::string(R"({"sendEnabled":true,"receiveEnabled":false,"sendContentTypes":)") + types +
        R"(,"receiveContentTypes":)" + types + "}"));
    EXPECT_FALSE(decodes<MemberSyncPreferencesDto>(
        std::string(R"({"sendEnabled":true,"receiveEnabled":false,"sendContentTypes":)") + types +
        R"(,"receiveContentTypes":)" + partial + "}"));
    EXPECT_TRUE(decodes<CancelTransferResponse>(R"({"outcome":"too_late"})"));

    auto peers = read_peer_snapshot_dto(json::parse(
        R"([{"peerId":"a","addresses":[],"isPaired":true,"connected":false,"pairingState":"x","channel":"direct"}])"));
    ASSERT_TRUE(peers) << peers.error();
    EXPECT_FALSE(peers->at(0).device_name);
    EXPECT_FALSE(read_peer_snapshot_dto(json::parse(
        R"([{"peerId":"a","isPaired":true,"connected":false,"pairingState":"x","channel":"direct"}])")));
}

TEST(ErrorBody, Table) {
    EXPECT_EQ(read_error_body(R"({"code":"c","message":"m"})"), (ErrorDetails{"c", "m"}));
    EXPECT_EQ(read_error_body("plain"), (ErrorDetails{std::nullopt, "plain"}));
    EXPECT_EQ(read_error_body(R"({"code":null,"message":null})"),
              (ErrorDetails{std::nullopt, R"({"code":null,"message":null})"}));
    EXPECT_EQ(read_error_body(R"({"code":"a","code":"b"})"),
              (ErrorDetails{std::nullopt, R"({"code":"a","code":"b"})"}));
    EXPECT_EQ(read_error_body(R"({"code":1})"), (ErrorDetails{std::nullopt, R"({"code":1})"}));
    // A body that is not UTF-8 still makes a message that can travel in a reply.
    EXPECT_EQ(read_error_body("bad \xff\xfe end \xc3"),
              (ErrorDetails{std::nullopt, "bad \xEF\xBF\xBD\xEF\xBF\xBD end \xEF\xBF\xBD"}));
    EXPECT_EQ(read_error_body("caf\xc3\xa9"), (ErrorDetails{std::nullopt, "caf\xc3\xa9"}));
}

}  // namespace
}  // namespace zq_daemon_contract
