#include <benchmark/benchmark.h>
#include <unistd.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_future.hpp>
#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>

#include "tray/device_sync/device_sync.hpp"
#include "visual_effects.hpp"

namespace {

namespace asio = boost::asio;
namespace json = boost::json;
using namespace zq_shell;

void BM_HardwareProbe(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(visual_effects::run_visual_effects_probe());
}
BENCHMARK(BM_HardwareProbe)->Unit(benchmark::kMillisecond);

// A fresh service each time: the probe, the (absent) file and the start decision.
void BM_FirstGetVisualEffects(benchmark::State& state) {
    asio::thread_pool pool(2);
    for (auto _ : state) {
        auto service = std::make_shared<visual_effects::VisualEffectsService>(
            pool.get_executor(), visual_effects::VisualEffectsService::Sources{});
        auto snapshot = asio::co_spawn(
                            pool,
                            [service]() -> asio::awaitable<visual_effects::EffectsSnapshot> {
                                auto* s = co_await service->lock();
                                auto snap = visual_effects::effects_snapshot(*s);
                                service->unlock();
                                co_return snap;
                            },
                            asio::use_future)
                            .get();
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_FirstGetVisualEffects)->Unit(benchmark::kMillisecond);

// One pass: the device list, 50 preference reads in sequence, the sort and the render.
void BM_DeviceSyncPass50(benchmark::State& state) {
    auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
    if (!daemon) {
        state.SkipWithError(daemon.error().c_str());
        return;
    }
    json::array devices;
    for (int i = 0; i < 50; ++i)
        devices.push_back(json::object{{"peerId", "peer-" + std::to_string(i)},
                                       {"deviceName", "Device " + std::to_string(50 - i)},
                                       {"pairingState", "paired"},
                                       {"lastSeenAtMs", nullptr},
                                       {"connected", false},
                                       {"channel", "offline"}});
    (void)(*daemon)->set_data("pairedDevices", devices);
    auto connection = zq_daemon_client::DaemonConnectionState::create();
    connection->set({(*daemon)->base_url(), (*daemon)->ws_url(), (*daemon)->token(),
                     static_cast<std::uint32_t>(::getpid())});
    auto client = zq_daemon_client::DaemonQueryClient::create(connection);
    asio::thread_pool pool(1);
    tray::device_sync::DeviceSyncMenuState menu_state;
    for (auto _ : state) {
        auto entries =
            asio::co_spawn(pool, tray::device_sync::read_entries(*client), asio::use_future).get();
        benchmark::DoNotOptimize(
            tray::device_sync::render_device_sync_items(menu_state, std::nullopt, entries));
    }
}
BENCHMARK(BM_DeviceSyncPass50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
