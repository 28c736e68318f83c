// How many daemon frames per second the bridge carries from text to a consumer: each frame is
// parsed, routed, admitted to one subscriber's queue, forwarded into its channel and received.

#include <benchmark/benchmark.h>

#include <boost/asio.hpp>
#include <string>
#include <vector>
#include <zq_daemon_client/realtime/bridge.hpp>
#include <zq_daemon_client/realtime/router.hpp>

namespace {

namespace asio = boost::asio;
namespace wsb = zq_daemon_client::ws_bridge;

std::string progress_frame(int i) {
    return R"({"topic":"file-transfer","type":"file-transfer.progress","sessionId":null,"ts":)" +
           std::to_string(1700000000000 + i) +
           R"(,"payload":{"transferId":"t-1","entryId":"e-1","attemptId":"a-1","peerId":"peer-1",)"
           R"("direction":"receiving","bytesTransferred":)" +
           std::to_string(i * 4096) + R"(,"totalBytes":104857600}})";
}

std::string pending_frame(int i) {
    return R"({"topic":"clipboard","type":"clipboard.incoming_pending","ts":1,"payload":{"entryId":"e-)" +
           std::to_string(i) +
           R"(","attemptId":"a-1","fromDevice":"peer-1","totalBytes":2048,"filenames":["report.pdf","photo.png"]}})";
}

asio::awaitable<void> produce(std::shared_ptr<wsb::DaemonWsBridge> bridge,
                              const std::vector<std::string>& frames) {
    for (const auto& text : frames) {
        auto event = zq_daemon_contract::parse_daemon_ws_event(text);
        if (!event) continue;
        if (auto routed = wsb::route_daemon_ws_event(std::move(*event)))
            co_await bridge->dispatch_to_subscribers(std::move(*routed));
        // The real bridge reads its socket between frames; yielding here lets the forwarder and
        // the consumer run as they would, instead of letting the queue overflow.
        co_await asio::post(co_await asio::this_coro::executor, asio::use_awaitable);
    }
}

// Ends the run once every frame has arrived (the forwarder itself never finishes).
asio::awaitable<void> consume(wsb::BridgeReceiver& receiver, std::size_t count,
                              asio::io_context& io) {
    for (std::size_t i = 0; i < count; ++i) {
        auto event = co_await receiver.receive();
        benchmark::DoNotOptimize(event);
    }
    io.stop();
}

void run_frames(benchmark::State& state, std::vector<std::string> frames) {
    asio::io_context io;
    auto bridge = wsb::DaemonWsBridge::create(io.get_executor(),
                                              zq_daemon_client::DaemonConnectionState::create());
    auto receiver = bridge->subscribe(
        "bench", {wsb::RealtimeTopic::FileTransfer, wsb::RealtimeTopic::Clipboard});
    for (auto _ : state) {
        asio::co_spawn(io, produce(bridge, frames), asio::detached);
        asio::co_spawn(io, consume(receiver, frames.size(), io), asio::detached);
        io.restart();
        io.run();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * frames.size()));
}

constexpr int kFrames = 1000;

void BM_ProgressFrames(benchmark::State& state) {
    std::vector<std::string> frames;
    frames.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) frames.push_back(progress_frame(i));
    run_frames(state, std::move(frames));
}
BENCHMARK(BM_ProgressFrames)->Unit(benchmark::kMillisecond);

void BM_PendingFrames(benchmark::State& state) {
    std::vector<std::string> frames;
    frames.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) frames.push_back(pending_frame(i));
    run_frames(state, std::move(frames));
}
BENCHMARK(BM_PendingFrames)->Unit(benchmark::kMillisecond);

// Parsing and routing alone, without the queue: where the time goes.
void BM_ParseAndRouteOnly(benchmark::State& state) {
    const auto frame = progress_frame(7);
    for (auto _ : state) {
        auto event = zq_daemon_contract::parse_daemon_ws_event(frame);
        auto routed = wsb::route_daemon_ws_event(std::move(*event));
        benchmark::DoNotOptimize(routed);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseAndRouteOnly);

}  // namespace

BENCHMARK_MAIN();
