#include "tray/device_sync/device_sync.hpp"

#include <algorithm>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <zq_daemon_client/queries.hpp>
#include <zq_observability/log.hpp>

#include "tray/tray.hpp"

namespace zq_shell::tray::device_sync {

namespace asio = boost::asio;
namespace log = zq_observability::log;
namespace contract = zq_daemon_contract;
constexpr std::string_view kTarget = "zq_shell::tray::device_sync";

// ---- requests

DeviceSyncRequests::DeviceSyncRequests(asio::any_io_executor executor) : wake_(executor, 1) {}

bool DeviceSyncRequests::send(DeviceSyncRequest request) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queue_.push_back(std::move(request));
    }
    wake_.try_send(boost::system::error_code{});  // full: a wake-up is already waiting
    return true;
}

void DeviceSyncRequests::close() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    wake_.try_send(boost::system::error_code{});
}

bool DeviceSyncRequests::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::optional<DeviceSyncRequest> DeviceSyncRequests::try_receive() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return std::nullopt;
    auto next = std::move(queue_.front());
    queue_.pop_front();
    return next;
}

asio::awaitable<void> DeviceSyncRequests::wait_for_request() {
    {
        std::lock_guard lock(mutex_);
        if (!queue_.empty() || closed_) co_return;
    }
    boost::system::error_code ec;
    co_await wake_.async_receive(asio::redirect_error(asio::use_awaitable, ec));
}

asio::awaitable<std::optional<DeviceSyncRequest>> DeviceSyncRequests::receive() {
    for (;;) {
        if (auto next = try_receive()) co_return next;
        if (closed()) co_return std::nullopt;
        co_await wait_for_request();
    }
}

bool request_device_sync_refresh(DeviceSyncRequests& requests) {
    if (requests.send(DeviceSyncRequest{})) return true;
    log::warn(kTarget, "Device sync menu refresh unavailable",
              {{"error", "the device sync task has ended"}});
    return false;
}

// ---- rendering

void sort_entries(std::vector<Entry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.name != b.name) return a.name < b.name;  // std::string compares as bytes
        return a.peer_id < b.peer_id;
    });
}

zq_webview::MenuEntry placeholder_entry(std::string_view locale, bool unavailable) {
    const auto labels = device_sync_menu_labels(locale);
    return zq_webview::MenuEntry{zq_webview::MenuEntry::Kind::Item,
                                 std::string(kPlaceholderId),
                                 std::string(unavailable ? labels.unavailable : labels.empty),
                                 false,
                                 {}};
}

namespace {

std::string item_id(const std::string& peer_id) {
    return std::string(kItemPrefix) + peer_id;
}

bool item_enabled(const DeviceSyncMenuState& state, const Entry& entry) {
    return entry.state != SyncState::Unreadable && !state.pending.contains(entry.peer_id);
}

bool same_devices(const std::vector<Entry>& items, const std::vector<Entry>& entries) {
    if (items.size() != entries.size()) return false;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].peer_id != entries[i].peer_id) return false;
    return true;
}

}  // namespace

zq::Status<std::string> render_device_sync_items(DeviceSyncMenuState& state,
                                                 const std::optional<std::string>& completed_peer,
                                                 const std::optional<std::vector<Entry>>& entries) {
    std::lock_guard lock(state.mutex);
    if (completed_peer) state.pending.erase(*completed_peer);
    const bool was_unavailable = state.unavailable;
    state.unavailable = !entries.has_value();
    static const std::vector<Entry> none;
    const auto& list = entries ? *entries : none;
    auto* menu = state.menu;

    // The same placeholder again: a rebuilt submenu would tell the tray host (and through it the
    // panel) of a new layout every period while nothing changed.
    if (list.empty() && state.items.empty() && was_unavailable == state.unavailable)
        return zq::ok();

    if (!list.empty() && same_devices(state.items, list)) {
        // In place, so an open menu keeps its items.
        for (size_t i = 0; i < list.size(); ++i) {
            const auto& entry = list[i];
            if (menu) {
                const auto id = item_id(entry.peer_id);
                if (auto set = menu->set_text(id, entry.name); !set) return set;
                if (auto set = menu->set_checked(id, entry.state == SyncState::On); !set)
                    return set;
                if (auto set = menu->set_enabled(id, item_enabled(state, entry)); !set) return set;
            }
            state.items[i] = entry;
        }
        return zq::ok();
    }

    std::vector<zq_webview::MenuEntry> children;
    if (list.empty()) {
        children.push_back(placeholder_entry(state.locale, state.unavailable));
    } else {
        for (const auto& entry : list) {
            zq_webview::MenuEntry item{zq_webview::MenuEntry::Kind::Check,
                                       item_id(entry.peer_id),
                                       entry.name,
                                       item_enabled(state, entry),
                                       {}};
            item.checked = entry.state == SyncState::On;
            children.push_back(std::move(item));
        }
    }
    state.items.clear();
    if (menu)
        if (auto set = menu->set_submenu(std::string(kSubmenuId), std::move(children)); !set)
            return set;
    state.items = list;
    return zq::ok();
}

namespace {

// Under both locks; the failure is reported by the caller once they are released (the
// notification reads the tray's language under the tray's lock).
std::optional<std::string> toggle_device_item(TrayState& tray, DeviceSyncMenuState& state,
                                              DeviceSyncRequests& requests,
                                              const std::string& peer_id) {
    std::lock_guard tray_lock(tray.mutex);
    if (!tray.record) return std::nullopt;
    std::lock_guard lock(state.mutex);
    auto it = std::find_if(state.items.begin(), state.items.end(),
                           [&](const Entry& e) { return e.peer_id == peer_id; });
    if (it == state.items.end() || it->state == SyncState::Unreadable) return std::nullopt;
    const bool on = it->state == SyncState::On;
    const auto id = item_id(peer_id);
    auto* menu = state.menu;
    // The mark changes only when a later pass reads the new state back.
    if (menu)
        if (auto set = menu->set_checked(id, on); !set) return set.error();
    if (state.pending.contains(peer_id)) return std::nullopt;
    if (menu)
        if (auto set = menu->set_enabled(id, false); !set) return set.error();
    if (requests.send(DeviceSyncRequest{peer_id, !on})) {
        state.pending.insert(peer_id);
        return std::nullopt;
    }
    if (menu) (void)menu->set_enabled(id, true);
    return std::string("the device sync task has ended");
}

}  // namespace

void handle_device_item(TrayState& tray, DeviceSyncMenuState& state, DeviceSyncRequests& requests,
                        const std::string& peer_id, const std::function<void()>& notify_failure) {
    auto error = toggle_device_item(tray, state, requests, peer_id);
    if (!error) return;
    log::warn(kTarget, "Failed to handle device sync menu action", {{"error", *error}});
    if (notify_failure) notify_failure();
}

// ---- the task

asio::awaitable<std::optional<std::vector<Entry>>> read_entries(
    const zq_daemon_client::DaemonQueryClient& client) {
    auto members = co_await zq_daemon_client::list_paired_devices(client);
    if (!members) {
        log::warn(kTarget, "Device sync menu unavailable", {{"error", members.error().display()}});
        co_return std::nullopt;
    }
    std::vector<Entry> entries;
    entries.reserve(members->size());
    for (const auto& member : *members) {
        Entry entry{member.peer_id, member.device_name, SyncState::Unreadable};
        auto prefs =
            co_await zq_daemon_client::fetch_member_sync_preferences(client, member.peer_id);
        if (prefs)
            entry.state =
                prefs->send_enabled || prefs->receive_enabled ? SyncState::On : SyncState::Off;
        else
            log::warn(kTarget, "Device sync preference unavailable",
                      {{"error", prefs.error().display()}});
        entries.push_back(std::move(entry));
    }
    sort_entries(entries);
    co_return entries;
}

namespace {

asio::awaitable<zq::Status<std::string>> save_device_sync_switch(
    const zq_daemon_client::DaemonQueryClient& client, const std::string& peer_id, bool wanted) {
    contract::MemberSyncPreferencesPatchDto patch;
    patch.send_enabled = wanted;
    patch.receive_enabled = wanted;
    auto saved = co_await zq_daemon_client::update_member_sync_preferences(client, peer_id, patch);
    if (!saved) co_return zq::fail(saved.error().display());
    if (!saved->success)
        co_return zq::fail(std::string("Device sync settings update was rejected"));
    log::info(kTarget, "Device sync switch saved");
    co_return zq::ok();
}

asio::awaitable<void> render_pass(const TaskDeps& deps,
                                  const zq_daemon_client::DaemonQueryClient& client,
                                  std::optional<std::string> completed) {
    auto entries = co_await read_entries(client);
    zq::Status<std::string> rendered = zq::fail(std::string("the render reply was lost"));
    try {
        rendered = co_await deps.render(std::move(completed), std::move(entries));
    } catch (const std::exception& e) {
        rendered = zq::fail(std::string(e.what()));
    }
    if (!rendered)
        log::warn(kTarget, "Failed to render device sync menu", {{"error", rendered.error()}});
}

}  // namespace

std::chrono::milliseconds until_next_mark(std::chrono::system_clock::time_point now,
                                          std::chrono::milliseconds period) {
    using std::chrono::milliseconds;
    if (period.count() <= 0) return period;
    const auto since_epoch = std::chrono::duration_cast<milliseconds>(now.time_since_epoch());
    auto past = since_epoch.count() % period.count();
    if (past < 0) past += period.count();  // before the epoch
    auto left = period - milliseconds(past);
    if (left < period / 10) left += period;
    return left;
}

asio::awaitable<void> run_device_sync_menu(TaskDeps deps,
                                           std::shared_ptr<DeviceSyncRequests> requests) {
    using namespace asio::experimental::awaitable_operators;
    auto client = zq_daemon_client::DaemonQueryClient::create(deps.connection);
    if (!client) {
        log::warn(kTarget, "Device sync menu stopped", {{"error", client.error()}});
        co_return;
    }
    auto executor = co_await asio::this_coro::executor;
    asio::steady_timer ticks(executor);
    auto next_tick = std::chrono::steady_clock::now();  // the first tick is at once
    for (;;) {
        if (deps.token.is_cancelled()) co_return;
        if (auto request = requests->try_receive()) {
            if (request->peer_id) {
                const auto& peer = *request->peer_id;
                auto span = log::span("tray.set_device_sync", {{"enabled", request->wanted},
                                                               {"sync_enabled", request->wanted}});
                auto saved = co_await save_device_sync_switch(*client, peer, request->wanted);
                if (saved) {
                    if (deps.broadcast) deps.broadcast(peer);
                } else {
                    log::warn(
                        kTarget, "Failed to save device sync switch",
                        {{"error", saved.error()}, {"error_kind", "device_sync_toggle_failed"}});
                    if (deps.notify_failure) deps.notify_failure();
                }
                co_await render_pass(deps, *client, peer);
            } else {
                co_await render_pass(deps, *client, std::nullopt);
            }
            continue;
        }
        if (requests->closed()) co_return;
        const auto now = std::chrono::steady_clock::now();
        if (now >= next_tick) {
            // Missed ticks are skipped: the next one falls on the next mark of the period.
            next_tick = now + until_next_mark(std::chrono::system_clock::now(), deps.period);
            co_await render_pass(deps, *client, std::nullopt);
            continue;
        }
        ticks.expires_at(next_tick);
        co_await (requests->wait_for_request() || ticks.async_wait(asio::use_awaitable) ||
                  deps.token.cancelled());
    }
}

}  // namespace zq_shell::tray::device_sync
