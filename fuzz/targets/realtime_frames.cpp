// The daemon's realtime frames as the bridge takes them off the socket: parsed, routed to a typed
// event, and handed to the shell's subscriber, which feeds the activity HUD. One input may hold
// several frames separated by the record separator byte (0x1E), so that the HUD's rows can build
// up across frames the way a transfer's notices do.

#include <memory>
#include <string_view>
#include <zq_daemon_client/realtime/events.hpp>
#include <zq_daemon_client/realtime/router.hpp>
#include <zq_daemon_contract/realtime_events.hpp>

#include "activity_hud/actions.hpp"
#include "activity_hud/emitter.hpp"
#include "bridge_subscriber/bridge_subscriber.hpp"
#include "fuzz_input.hpp"

namespace {

namespace hud = zq_shell::activity_hud;
namespace wsb = zq_daemon_client::ws_bridge;

class SteppingClock final : public hud::ActivityHudClock {
  public:
    std::uint64_t now_ms() const override { return now_ += 250; }

  private:
    mutable std::uint64_t now_ = 0;
};

// What the HUD window would be given: its rows, written out as text.
class RenderingListener final : public hud::ActivityHudListener {
  public:
    void on_snapshot(hud::ActivityHudSnapshot snapshot) override {
        (void)hud::debug_rows(snapshot);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto emitter = hud::ActivityHudEmitter::create(std::make_shared<SteppingClock>(),
                                                   std::make_shared<RenderingListener>());
    auto refresh = [] { return zq_shell::bridge_subscriber::DeviceSyncRefreshResult::Sent; };
    std::string_view rest = zq_fuzz::as_text(data, size);
    while (true) {
        auto end = rest.find('\x1e');
        auto frame = rest.substr(0, end);
        if (auto event = zq_daemon_contract::parse_daemon_ws_event(frame)) {
            if (auto routed = wsb::route_daemon_ws_event(std::move(*event))) {
                (void)wsb::event_topic(*routed);
                (void)wsb::is_terminal(*routed);
                (void)wsb::routed_event_class(*routed);
                zq_shell::bridge_subscriber::handle_bridge_event(*routed, *emitter, refresh);
            }
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    (void)hud::sweep_expired_hud_rows_once(*emitter);
    return 0;
}
