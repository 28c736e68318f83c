#pragma once
// The tray's device-sync submenu: one check item per paired device. A long-running task reads the
// devices and their sync preferences, saves switches and hands each picture to the main thread,
// which updates the items in place or rebuilds the submenu.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include <zq/result.hpp>
#include <zq_daemon_client/connection.hpp>
#include <zq_daemon_client/http/query.hpp>
#include <zq_desktop/task_registry/cancellation.hpp>
#include <zq_webview/app.hpp>
#include <zq_webview/tray.hpp>

namespace zq_shell::tray {
struct TrayState;
}

namespace zq_shell::tray::device_sync {

inline constexpr std::string_view kItemPrefix = "tray.device-sync.";
inline constexpr std::string_view kPlaceholderId = "tray.devices.placeholder";
inline constexpr std::string_view kSubmenuId = "tray.devices";

enum class SyncState { Off, On, Unreadable };

struct Entry {
    std::string peer_id;
    std::string name;
    SyncState state = SyncState::Unreadable;
    friend bool operator==(const Entry&, const Entry&) = default;
};

struct DeviceSyncMenuState {
    std::mutex mutex;
    std::string locale;
    std::vector<Entry> items;  // what the submenu shows, in menu order
    std::set<std::string> pending;
    bool unavailable = true;
    // The menu the items live in; none until (and unless) the icon is built. The icon outlives
    // every user of this state.
    zq_webview::TrayIcon* menu = nullptr;
};

// Toggle: a peer and the wanted state. Refresh: no peer.
struct DeviceSyncRequest {
    std::optional<std::string> peer_id;
    bool wanted = false;
};

// Unbounded, ordered, many senders and one receiver.
class DeviceSyncRequests {
  public:
    explicit DeviceSyncRequests(boost::asio::any_io_executor executor);
    bool send(DeviceSyncRequest request);  // false once closed
    void close();
    bool closed() const;
    // The next request, or none once closed and drained.
    boost::asio::awaitable<std::optional<DeviceSyncRequest>> receive();
    std::optional<DeviceSyncRequest> try_receive();
    boost::asio::awaitable<void> wait_for_request();

  private:
    mutable std::mutex mutex_;
    std::deque<DeviceSyncRequest> queue_;
    bool closed_ = false;
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> wake_;
};

// Sends a refresh; logs "Device sync menu refresh unavailable" when the task is gone.
bool request_device_sync_refresh(DeviceSyncRequests& requests);

// Sorts by name, then peer id, as bytes.
void sort_entries(std::vector<Entry>& entries);

// Main thread. `entries` none: reading the devices failed.
zq::Status<std::string> render_device_sync_items(DeviceSyncMenuState& state,
                                                 const std::optional<std::string>& completed_peer,
                                                 const std::optional<std::vector<Entry>>& entries);

// The placeholder, as the submenu shows it for an empty list.
zq_webview::MenuEntry placeholder_entry(std::string_view locale, bool unavailable);

// Main thread: a click on "tray.device-sync.<peer>".
void handle_device_item(TrayState& tray, DeviceSyncMenuState& state, DeviceSyncRequests& requests,
                        const std::string& peer_id, const std::function<void()>& notify_failure);

struct TaskDeps {
    zq_daemon_client::SharedConnectionState connection;
    zq_desktop::task_registry::CancellationToken token;
    // Runs a render on the main thread and awaits its reply.
    std::function<boost::asio::awaitable<zq::Status<std::string>>(
        std::optional<std::string>, std::optional<std::vector<Entry>>)>
        render;
    std::function<void(const std::string& peer_id)> broadcast;  // "devices://sync-changed"
    std::function<void()> notify_failure;
    std::chrono::milliseconds period{10'000};
};

// One pass: the devices and their preferences, sorted; none when the list cannot be read.
boost::asio::awaitable<std::optional<std::vector<Entry>>> read_entries(
    const zq_daemon_client::DaemonQueryClient& client);

// How long from `now` to the next multiple of `period` on the wall clock: the periodic passes
// keep the grid the pages' status polls keep, so an idle app wakes at the same moments for all
// of them. A mark closer than a tenth of the period (a clock set back a little) counts as passed.
std::chrono::milliseconds until_next_mark(std::chrono::system_clock::time_point now,
                                          std::chrono::milliseconds period);

boost::asio::awaitable<void> run_device_sync_menu(TaskDeps deps,
                                                  std::shared_ptr<DeviceSyncRequests> requests);

}  // namespace zq_shell::tray::device_sync
