#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <zq_json/write.hpp>

#include "updater/check.hpp"

namespace json = boost::json;
namespace zu = zq_shell::updater;
using zu::UpdateChannel;

namespace {

zu::Release release(std::string version) {
    zu::Release r;
    r.version = std::move(version);
    r.current_version = "1.0.0";
    r.download_url = "https://releases.example/p";
    return r;
}

struct Emitted {
    std::vector<std::pair<std::string, json::value>> events;
    zu::EmitToAll sink() {
        return
            [this](std::string_view event, const json::value& payload) -> zq::Status<std::string> {
                events.emplace_back(std::string(event), payload);
                return zq::ok();
            };
    }
};

zu::UpdaterFacility facility_answering(std::optional<zu::Release> answer) {
    zu::UpdaterFacility facility;
    facility.check = [answer](const zq_webview::updater::UpdaterConfig&, std::string_view)
        -> zq::Result<std::optional<zu::Release>, std::string> { return answer; };
    return facility;
}

}  // namespace

TEST(UpdateChannels, FromVersionsAndArguments) {
    struct Case {
        const char* version;
        UpdateChannel channel;
    };
    for (auto [version, channel] :
         std::initializer_list<Case>{{"1.0.0", UpdateChannel::Stable},
                                     {"2.1.0-beta.3", UpdateChannel::Beta},
                                     {"2.1.0-RC.1", UpdateChannel::Rc},
                                     {"2.1.0-alpha", UpdateChannel::Alpha},
                                     {"2.1.0-rc1", UpdateChannel::Stable},
                                     {"2.1.0-nightly.2", UpdateChannel::Stable}})
        EXPECT_EQ(zu::channel_from_version(version), channel) << version;
    EXPECT_EQ(zu::resolve_update_channel(UpdateChannel::Beta, "1.0.0"), UpdateChannel::Beta);
    EXPECT_EQ(zu::resolve_update_channel(std::nullopt, "1.0.0-rc.1"), UpdateChannel::Rc);
    EXPECT_EQ(zu::channel_from_argument("ALPHA"), UpdateChannel::Alpha);
    EXPECT_EQ(zu::channel_from_argument("nightly"), UpdateChannel::Stable);
}

TEST(UpdateFailures, SortedByTheirWords) {
    struct Case {
        const char* text;
        const char* kind;
    };
    for (auto [text, kind] : std::initializer_list<Case>{
             {"Invalid JSON response (status code 500)", "parse_error"},
             {"operation timed out", "network"},
             {"failed after 4 retries", "http_error"},
             {"minisign signature: signature verification failed", "parse_error"},
             {"something else entirely", "other"}})
        EXPECT_EQ(zu::classify_update_failure(text), kind) << text;
}

TEST(UpdateMetadata, CarriesTheDisplayDateOrNulls) {
    auto r = release("1.2.0");
    EXPECT_EQ(json::serialize(zq_json::to_json(zu::update_metadata_from_update(r))),
              R"({"version":"1.2.0","currentVersion":"1.0.0","body":null,"date":null})");
    r.body = "Notes";
    r.date = *zq_webview::updater::parse_rfc3339("2025-01-15T08:30:00Z");
    auto meta = zu::update_metadata_from_update(r);
    EXPECT_EQ(meta.date, "2025-01-15 8:30:00.0 +00:00:00");
}

TEST(UpdateCheck, AsksBothChannelEndpoints) {
    zu::UpdaterFacility facility;
    std::vector<std::string> asked;
    facility.check = [&](const zq_webview::updater::UpdaterConfig& config,
                         std::string_view) -> zq::Result<std::optional<zu::Release>, std::string> {
        asked = config.endpoints;
        return std::optional<zu::Release>();
    };
    zu::PendingUpdate pending;
    Emitted emitted;
    ASSERT_TRUE(
        zu::do_check_for_update(facility, pending, UpdateChannel::Rc, "1.0.0", emitted.sink()));
    EXPECT_EQ(asked, (std::vector<std::string>{"https://releases.morvessa.app/rc.json",
                                               "https://morvessa.github.io/Morvessa/rc.json"}));

    facility.primary_origin = "https://bad host";
    auto bad = zu::do_check_for_update(facility, pending, std::nullopt, "1.0.0", emitted.sink());
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().starts_with("Invalid primary updater URL: ")) << bad.error();
}

TEST(UpdateCheck, StateTable) {
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(3, std::uint8_t{7});
    struct Case {
        const char* name;
        zu::PendingState before;
        std::optional<std::string> found;
        int after_index;  // None, Available, Downloading, Ready
        bool bytes_kept;
    };
    std::vector<Case> cases = {
        {"none finds", zu::PendingNone{}, "1.2.0", 1, false},
        {"none finds nothing", zu::PendingNone{}, std::nullopt, 0, false},
        {"ready same version", zu::PendingReady{release("1.2.0"), bytes}, "1.2.0", 3, true},
        {"ready other version", zu::PendingReady{release("1.1.0"), bytes}, "1.2.0", 1, false},
        {"ready nothing", zu::PendingReady{release("1.2.0"), bytes}, std::nullopt, 0, false},
        {"available nothing", zu::PendingAvailable{release("1.2.0")}, std::nullopt, 0, false},
    };
    for (auto& c : cases) {
        zu::PendingUpdate pending;
        pending.state = c.before;
        Emitted emitted;
        auto facility =
            facility_answering(c.found ? std::optional(release(*c.found)) : std::nullopt);
        auto result =
            zu::do_check_for_update(facility, pending, std::nullopt, "1.0.0", emitted.sink());
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(static_cast<int>(pending.state.index()), c.after_index) << c.name;
        if (c.bytes_kept) {
            EXPECT_EQ(std::get<zu::PendingReady>(pending.state).bytes, bytes);
        }
        ASSERT_EQ(emitted.events.size(), 1u) << c.name;
        EXPECT_EQ(emitted.events[0].first, "update-available");
        EXPECT_EQ(emitted.events[0].second.is_null(), !c.found) << c.name;
    }
}

TEST(UpdateCheck, RefusedDuringADownloadAndPreservesOneThatStartedMeanwhile) {
    zu::PendingUpdate pending;
    pending.state = zu::PendingDownloading{};
    Emitted emitted;
    auto refused = zu::do_check_for_update(facility_answering(release("1.2.0")), pending,
                                           std::nullopt, "1.0.0", emitted.sink());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "updater: download in progress, cannot re-check");
    EXPECT_TRUE(emitted.events.empty());

    zu::PendingUpdate racing;
    auto facility = facility_answering(release("1.2.0"));
    auto inner = facility.check;
    facility.check = [&](const auto& config, std::string_view version) {
        racing.state = zu::PendingDownloading{};
        return inner(config, version);
    };
    auto result = zu::do_check_for_update(facility, racing, std::nullopt, "1.0.0", emitted.sink());
    ASSERT_TRUE(result && *result);
    EXPECT_TRUE(std::holds_alternative<zu::PendingDownloading>(racing.state));
}

TEST(UpdateCheck, AFailedCheckChangesNothingAndEmitsNothing) {
    zu::UpdaterFacility facility;
    facility.check = [](const auto&,
                        std::string_view) -> zq::Result<std::optional<zu::Release>, std::string> {
        return zq::fail(std::string("network down"));
    };
    zu::PendingUpdate pending;
    pending.state = zu::PendingAvailable{release("1.2.0")};
    Emitted emitted;
    auto result = zu::do_check_for_update(facility, pending, std::nullopt, "1.0.0", emitted.sink());
    ASSERT_FALSE(result);
    EXPECT_TRUE(std::holds_alternative<zu::PendingAvailable>(pending.state));
    EXPECT_TRUE(emitted.events.empty());
}

namespace {

struct Download {
    std::vector<std::string> messages;
    std::function<void(const zu::DownloadEvent&)> sink() {
        return [this](const zu::DownloadEvent& e) {
            messages.push_back(json::serialize(zu::download_event_json(e)));
        };
    }
};

zu::UpdaterFacility facility_downloading(std::vector<std::size_t> chunks,
                                         std::optional<std::uint64_t> announced,
                                         std::optional<std::string> failure = std::nullopt) {
    zu::UpdaterFacility facility;
    facility.download =
        [=](const auto&, const zu::Release&,
            const zq_webview::updater::DownloadCallbacks& callbacks,
            const std::atomic<bool>&) -> zq::Result<std::vector<std::uint8_t>, std::string> {
        std::size_t total = 0;
        for (auto n : chunks) {
            callbacks.on_chunk(n, announced);
            total += n;
        }
        callbacks.on_body_end();
        if (failure) return zq::fail(*failure);
        return std::vector<std::uint8_t>(total, 1);
    };
    return facility;
}

}  // namespace

TEST(BackgroundDownload, RefusesWrongStatesWithTheirTexts) {
    struct Case {
        zu::PendingState state;
        const char* text;
        const char* kind;
    };
    for (auto& c : std::vector<Case>{
             {zu::PendingNone{}, "updater: no pending update to download", "no_pending_update"},
             {zu::PendingDownloading{}, "updater: already downloading", "already_downloading"},
             {zu::PendingReady{release("1.2.0"), nullptr},
              "updater: already downloaded, ready to install", "already_ready"}}) {
        zu::PendingUpdate pending;
        pending.state = c.state;
        Download download;
        auto outcome =
            zu::do_download_update(facility_downloading({1}, 1), pending, download.sink());
        EXPECT_EQ(outcome.kind, zu::DownloadOutcomeKind::Rejected);
        EXPECT_EQ(outcome.message, c.text);
        EXPECT_EQ(zu::download_error_kind(outcome), c.kind);
        EXPECT_TRUE(download.messages.empty());
        EXPECT_EQ(pending.state.index(), c.state.index());
    }
}

TEST(BackgroundDownload, CompletesIntoReadyWithOneProgressPerChunk) {
    zu::PendingUpdate pending;
    pending.state = zu::PendingAvailable{release("1.2.0")};
    Download download;
    auto outcome = zu::do_download_update(facility_downloading({4, 6}, std::nullopt), pending,
                                          download.sink());
    EXPECT_EQ(outcome.kind, zu::DownloadOutcomeKind::Completed);
    EXPECT_EQ(download.messages,
              (std::vector<std::string>{R"({"event":"Started","data":{"contentLength":null}})",
                                        R"({"event":"Progress","data":{"chunkLength":4}})",
                                        R"({"event":"Progress","data":{"chunkLength":6}})",
                                        R"({"event":"Finished"})"}));
    auto snapshot = zu::snapshot_of(pending.state, "1.0.0");
    EXPECT_EQ(
        json::serialize(zq_json::to_json(snapshot)),
        R"({"phase":"ready","downloaded":10,"total":10,"version":"1.2.0","currentVersion":"1.0.0","body":null,"date":null})");
}

TEST(BackgroundDownload, AFailedSignatureReturnsToAvailableAfterFinished) {
    zu::PendingUpdate pending;
    pending.state = zu::PendingAvailable{release("1.2.0")};
    Download download;
    auto outcome = zu::do_download_update(
        facility_downloading({}, 0, "minisign signature: signature verification failed"), pending,
        download.sink());
    EXPECT_EQ(outcome.kind, zu::DownloadOutcomeKind::Failed);
    EXPECT_EQ(zu::download_error_kind(outcome), "download_failed");
    EXPECT_EQ(
        download.messages,
        (std::vector<std::string>{
            R"({"event":"Finished"})",
            R"({"event":"Failed","data":{"error":"minisign signature: signature verification failed"}})"}));
    EXPECT_TRUE(std::holds_alternative<zu::PendingAvailable>(pending.state));
}

TEST(BackgroundDownload, CancelledBeforeAnyChunk) {
    zu::PendingUpdate pending;
    pending.state = zu::PendingAvailable{release("1.2.0")};
    zu::UpdaterFacility facility;
    facility.download = [&](const auto&, const zu::Release&, const auto&,
                            const std::atomic<bool>& cancelled)
        -> zq::Result<std::vector<std::uint8_t>, std::string> {
        // The page cancels right after the download began: the snapshot shows it running first.
        EXPECT_EQ(zu::snapshot_of(pending.state, "1.0.0").phase,
                  zq_shell::commands::updater::DownloadPhase::Downloading);
        EXPECT_TRUE(zu::cancel_download(pending));
        EXPECT_TRUE(cancelled.load());
        return zq::fail(std::string("cancelled"));
    };
    Download download;
    auto outcome = zu::do_download_update(facility, pending, download.sink());
    EXPECT_EQ(outcome.kind, zu::DownloadOutcomeKind::Cancelled);
    EXPECT_EQ(outcome.message, "updater: download cancelled");
    EXPECT_EQ(download.messages,
              (std::vector<std::string>{R"({"event":"Failed","data":{"error":"cancelled"}})"}));
    EXPECT_TRUE(std::holds_alternative<zu::PendingAvailable>(pending.state));
    EXPECT_TRUE(zu::cancel_download(pending));  // nothing runs: no error
}

TEST(DownloadSnapshot, IdleStillNamesTheRunningVersion) {
    auto snapshot = zu::snapshot_of(zu::PendingNone{}, "1.0.0");
    EXPECT_EQ(
        json::serialize(zq_json::to_json(snapshot)),
        R"({"phase":"idle","downloaded":0,"total":null,"version":null,"currentVersion":"1.0.0","body":null,"date":null})");
}
