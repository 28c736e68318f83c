// Run: build/bench/bench-zq-daemon-client-client
// The round trip talks to a real stand-in daemon over loopback with a cached session token (one
// HTTP exchange per call); the decoders read replies far larger than a daemon normally sends.

#include <benchmark/benchmark.h>

#include <boost/asio.hpp>
#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <memory>
#include <stdexcept>
#include <string>

#include "zq_daemon_client/clipboard.hpp"
#include "zq_daemon_client/connection.hpp"
#include "zq_daemon_contract/envelope.hpp"
#include "zq_daemon_contract/search.hpp"
#include "zq_daemon_contract/settings.hpp"

namespace {

namespace json = boost::json;
namespace asio = boost::asio;
using namespace zq_daemon_client;

void BM_SessionAuthorisedGet(benchmark::State& bench) {
    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    if (!daemon) {
        bench.SkipWithError(daemon.error().c_str());
        return;
    }
    auto state = DaemonConnectionState::create();
    DaemonConnectionInfo info;
    info.base_url = (*daemon)->base_url();
    info.ws_url = derive_ws_url(info.base_url);
    info.token = (*daemon)->token();
    info.pid = 1;
    state->set(info);
    auto client = DaemonQueryClient::create(state);
    asio::io_context io;
    auto call = [&] {
        bool ok = false;
        asio::co_spawn(
            io,
            [&]() -> asio::awaitable<void> {
                auto reply = co_await setup_v2::fetch_setup_state(*client);
                ok = static_cast<bool>(reply);
            },
            asio::detached);
        io.restart();
        io.run();
        return ok;
    };
    if (!call()) {  // the first call also exchanges the session token
        bench.SkipWithError("setup state call failed");
        return;
    }
    for (auto _ : bench) benchmark::DoNotOptimize(call());
}
BENCHMARK(BM_SessionAuthorisedGet)->Unit(benchmark::kMicrosecond);

std::string large_settings(int shortcuts, int rules) {
    auto doc = json::parse(R"({
      "schemaVersion": 1,
      "general": {"autoStart": true, "autoCheckUpdate": true, "theme": "dark", "telemetryEnabled": false,
                  "themeOverridesLight": {}, "themeOverridesDark": {}},
      "sync": {"syncEnabled": true, "autoSyncEnabled": false, "syncFrequency": "interval",
               "contentTypes": {"text": true, "image": false, "link": true, "file": false,
                                "codeSnippet": true, "richText": false}, "syncOnRestore": true},
      "retentionPolicy": {"enabled": true, "rules": [], "skipPinned": false, "evaluation": "allMatch"},
      "security": {"encryptionEnabled": true, "passphraseConfigured": true},
      "pairing": {"stepTimeout": 30, "userVerificationTimeout": 60, "sessionTimeout": 300,
                  "maxRetries": 3, "protocolVersion": "2"},
      "keyboardShortcuts": {},
      "fileSync": {"fileSyncEnabled": true, "smallFileThreshold": 1, "maxFileSize": 2,
                   "fileCacheQuotaPerDevice": 3, "fileRetentionHours": 4, "fileAutoCleanup": false},
      "network": {"allowRelayFallback": false, "customRelayUrls": ["https://relay.example"]}
    })")
                   .as_object();
    auto& map = doc["keyboardShortcuts"].as_object();
    for (int i = 0; i < shortcuts; ++i)
        map["action." + std::to_string(i)] = i % 2 ? json::value("ctrl+alt+" + std::to_string(i))
                                                   : json::value(json::array{"ctrl+v", "meta+v"});
    auto& overrides = doc["general"].as_object()["themeOverridesLight"].as_object();
    for (int i = 0; i < shortcuts; ++i) overrides["token-" + std::to_string(i)] = "#a0b0c0";
    auto& list = doc["retentionPolicy"].as_object()["rules"].as_array();
    for (int i = 0; i < rules; ++i)
        list.push_back(i % 2
                           ? json::value(json::object{{"byAge", json::object{{"maxAge", i}}}})
                           : json::value(json::object{{"byCount", json::object{{"maxItems", i}}}}));
    return json::serialize(json::object{{"data", doc}, {"ts", 1}});
}

void BM_DecodeLargeSettings(benchmark::State& bench) {
    auto body = large_settings(static_cast<int>(bench.range(0)), static_cast<int>(bench.range(0)));
    for (auto _ : bench) {
        auto settings = zq_daemon_contract::read_settings_envelope(body);
        if (!settings) throw std::runtime_error(settings.error());
        benchmark::DoNotOptimize(settings);
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * body.size()));
}
BENCHMARK(BM_DecodeLargeSettings)->Arg(100)->Arg(2000)->Unit(benchmark::kMicrosecond);

std::string large_search(int items) {
    json::array list;
    for (int i = 0; i < items; ++i)
        list.push_back(json::object{{"entryId", "entry-" + std::to_string(i)},
                                    {"contentType", i % 3 ? "text" : "file"},
                                    {"activeTimeMs", 1'700'000'000'000LL + i},
                                    {"tags", json::array{"link", "favorited"}},
                                    {"textPreview", std::string(200, 'x')},
                                    {"charCount", 1234},
                                    {"mimeType", "text/plain"},
                                    {"fileExtensions", json::array{"txt"}},
                                    {"fileNames", json::array{"notes.txt"}},
                                    {"filePaths", json::array{"/home/user/notes.txt"}},
                                    {"linkUrls", json::array{"https://example.com/a"}},
                                    {"sourceDevice", "device-1"},
                                    {"payloadState", nullptr}});
    json::object data{{"items", list}, {"total", items}, {"hasMore", false}, {"state", "ready"}};
    return json::serialize(json::object{{"data", data}, {"ts", 1}});
}

void BM_DecodeLargeSearch(benchmark::State& bench) {
    auto body = large_search(static_cast<int>(bench.range(0)));
    for (auto _ : bench) {
        auto result =
            zq_daemon_contract::read_enveloped<zq_daemon_contract::SearchQueryResultDto>(body);
        if (!result) throw std::runtime_error(result.error());
        benchmark::DoNotOptimize(result);
    }
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * body.size()));
}
BENCHMARK(BM_DecodeLargeSearch)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
