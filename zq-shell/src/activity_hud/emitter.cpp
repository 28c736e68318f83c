#include "activity_hud/emitter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <zq_observability/log.hpp>

namespace zq_shell::activity_hud {

namespace log = zq_observability::log;
using zq_daemon_contract::TransferDirection;

namespace {
constexpr std::string_view kTarget = "zq_shell::activity_hud::emitter";
}

std::string_view row_state_name(ActivityHudRowState::Kind kind) {
    switch (kind) {
        case ActivityHudRowState::Kind::Receiving:
            return "Receiving";
        case ActivityHudRowState::Kind::Completed:
            return "Completed";
        case ActivityHudRowState::Kind::Failed:
            return "Failed";
        case ActivityHudRowState::Kind::Cancelled:
            return "Cancelled";
        case ActivityHudRowState::Kind::CancelPending:
            return "CancelPending";
    }
    return "Receiving";
}

std::uint64_t MonotonicHudClock::now_ms() const {
    auto elapsed = std::chrono::steady_clock::now() - created_;
    if (elapsed.count() < 0) return 0;
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

std::string hud_row_key(std::string_view id, const std::optional<std::string>& attempt_id,
                        std::string_view fallback) {
    if (!attempt_id) return std::string(fallback);
    std::string key(id);
    key.push_back('\0');
    key += *attempt_id;
    return key;
}

void ActivityHudState::insert_row(const std::string& key, TrackedHudRow row) {
    rows.insert_or_assign(key, std::move(row));
    while (rows.size() > kMaxRows) {
        auto oldest = std::min_element(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return a.second.sequence < b.second.sequence;
        });
        rows.erase(oldest);
    }
}

bool remove_hud_row(ActivityHudState& state, std::string_view id,
                    const std::optional<std::string>& attempt_id, std::string_view fallback) {
    const std::string key = hud_row_key(id, attempt_id, fallback);
    if (state.rows.erase(key) == 0) return false;
    state.pending_filenames.take(key);
    if (attempt_id) {
        const std::string entry(id);
        if (auto* recorded = state.entry_attempts.find(entry); recorded && *recorded == *attempt_id)
            state.entry_attempts.take(entry);
    }
    return true;
}

void record_progress_sample(std::deque<HudProgressSample>& samples, std::uint64_t now_ms,
                            std::uint64_t bytes) {
    samples.push_back({now_ms, bytes});
    const std::uint64_t horizon =
        now_ms < ActivityHudState::kSampleWindowMs ? 0 : now_ms - ActivityHudState::kSampleWindowMs;
    while (samples.size() > 1 && samples.front().at_ms < horizon) samples.pop_front();
    while (samples.size() > ActivityHudState::kMaxSamples) samples.pop_front();
}

namespace {

std::uint64_t saturating_u64(double value) {
    if (std::isnan(value) || value <= 0) return 0;
    if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

}  // namespace

ActivityHudSnapshot build_activity_hud_snapshot(const ActivityHudState& state) {
    std::vector<const TrackedHudRow*> ordered;
    ordered.reserve(state.rows.size());
    for (const auto& [key, row] : state.rows) ordered.push_back(&row);
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const TrackedHudRow* a, const TrackedHudRow* b) { return a->sequence < b->sequence; });
    ActivityHudSnapshot snapshot;
    snapshot.reserve(ordered.size());
    for (const TrackedHudRow* row : ordered) {
        ActivityHudRow out;
        out.transfer_id = row->transfer_id;
        out.entry_id = row->entry_id;
        out.attempt_id = row->attempt_id;
        out.peer_id = row->peer_id;
        out.filenames = row->filenames;
        out.bytes_transferred = row->bytes_transferred;
        out.total_bytes = row->total_bytes;
        out.state = row->state;
        out.state_entered_at_ms = row->state_entered_at_ms;
        if (row->samples.size() >= 2) {
            const auto& oldest = row->samples.front();
            const auto& newest = row->samples.back();
            if (newest.at_ms > oldest.at_ms && newest.bytes >= oldest.bytes) {
                out.speed_bps = static_cast<double>(newest.bytes - oldest.bytes) /
                                (static_cast<double>(newest.at_ms - oldest.at_ms) / 1000.0);
            }
        }
        if (out.speed_bps && *out.speed_bps > 0 && out.total_bytes &&
            *out.total_bytes > out.bytes_transferred) {
            out.eta_ms =
                saturating_u64(static_cast<double>(*out.total_bytes - out.bytes_transferred) /
                               *out.speed_bps * 1000.0);
        }
        snapshot.push_back(std::move(out));
    }
    return snapshot;
}

// ---- emitter -----------------------------------------------------------------------------------

ActivityHudEmitter::ActivityHudEmitter(std::shared_ptr<const ActivityHudClock> clock,
                                       std::shared_ptr<ActivityHudListener> listener)
    : listener_(std::move(listener)) {
    state_.clock = std::move(clock);
}

std::shared_ptr<ActivityHudEmitter> ActivityHudEmitter::create(
    std::shared_ptr<const ActivityHudClock> clock, std::shared_ptr<ActivityHudListener> listener) {
    return std::make_shared<ActivityHudEmitter>(std::move(clock), std::move(listener));
}

void ActivityHudEmitter::set_listener(std::shared_ptr<ActivityHudListener> listener) {
    std::lock_guard lock(listener_mutex_);
    listener_ = std::move(listener);
}

std::shared_ptr<ActivityHudListener> ActivityHudEmitter::current_hud_listener() {
    std::lock_guard lock(listener_mutex_);
    return listener_;
}

ActivityHudEmitter::Locked ActivityHudEmitter::lock_hud_state() {
    return Locked(std::unique_lock(state_mutex_), &state_);
}

void ActivityHudEmitter::set_expiry_waker(std::function<void()> waker) {
    std::lock_guard lock(listener_mutex_);
    expiry_waker_ = std::move(waker);
}

bool hud_row_expires(const TrackedHudRow& row) {
    return row.state.kind == ActivityHudRowState::Kind::Completed ||
           row.state.kind == ActivityHudRowState::Kind::Cancelled;
}

bool hud_rows_awaiting_expiry(const ActivityHudState& state) {
    return std::ranges::any_of(state.rows,
                               [](const auto& item) { return hud_row_expires(item.second); });
}

void ActivityHudEmitter::publish_snapshot(Locked locked) {
    auto snapshot = build_activity_hud_snapshot(locked.state());
    const bool expiring = hud_rows_awaiting_expiry(locked.state());
    locked.lock_.unlock();
    if (expiring) {
        std::function<void()> waker;
        {
            std::lock_guard lock(listener_mutex_);
            waker = expiry_waker_;
        }
        if (waker) waker();
    }
    auto listener = current_hud_listener();
    if (!listener) return;
    // A listener's failure must not reach the event that caused the snapshot.
    try {
        listener->on_snapshot(std::move(snapshot));
    } catch (const std::exception& e) {
        log::warn(kTarget, "activity_hud listener failed", {{"error", e}});
    } catch (...) {
        log::warn(kTarget, "activity_hud listener failed", {{"error", "unknown exception"}});
    }
}

void ActivityHudEmitter::apply_incoming_pending(const std::string& entry_id,
                                                const std::optional<std::string>& attempt_id,
                                                const std::string& from_device,
                                                std::optional<std::uint64_t> total_bytes,
                                                const std::vector<std::string>& filenames) {
    auto locked = lock_hud_state();
    auto& state = locked.state();
    const auto now = state.clock->now_ms();
    const bool has_details = total_bytes.has_value() || !filenames.empty();
    if (!attempt_id && !has_details) return;

    if (attempt_id) {
        auto* previous = state.entry_attempts.find(entry_id);
        const bool superseded = previous && *previous != *attempt_id;
        state.entry_attempts.put(entry_id, *attempt_id, ActivityHudState::kMaxMapEntries);
        if (superseded)
            std::erase_if(state.rows,
                          [&](const auto& item) { return item.second.entry_id == entry_id; });
    }

    const std::string key = hud_row_key(entry_id, attempt_id, entry_id);
    if (auto it = state.rows.find(key); it != state.rows.end()) {
        auto& row = it->second;
        bool changed = false;
        if (!filenames.empty() && (!row.filenames || row.filenames->empty())) {
            row.filenames = filenames;
            changed = true;
        }
        if (total_bytes && !row.total_bytes) {
            row.total_bytes = total_bytes;
            changed = true;
        }
        if (changed) publish_snapshot(std::move(locked));
        return;
    }

    if (attempt_id) {
        TrackedHudRow row;
        row.transfer_id = entry_id;
        row.entry_id = entry_id;
        row.attempt_id = attempt_id;
        row.peer_id = from_device;
        if (!filenames.empty()) row.filenames = filenames;
        row.total_bytes = total_bytes;
        row.state = ActivityHudRowState::receiving();
        row.state_entered_at_ms = now;
        row.sequence = state.next_sequence++;
        state.insert_row(key, std::move(row));
        publish_snapshot(std::move(locked));
        return;
    }
    if (!filenames.empty()) {
        state.pending_filenames.put(key, filenames, ActivityHudState::kMaxMapEntries);
        publish_snapshot(std::move(locked));
    }
}

void ActivityHudEmitter::apply_receive_attempt_state(const std::string& entry_id,
                                                     const std::string& attempt_id,
                                                     std::string_view text) {
    auto locked = lock_hud_state();
    auto& state = locked.state();
    const auto now = state.clock->now_ms();
    auto it = state.rows.find(hud_row_key(entry_id, attempt_id, entry_id));
    if (it == state.rows.end()) return;
    ActivityHudRowState next;
    if (text == "completed")
        next = ActivityHudRowState::completed();
    else if (text == "failed")
        next = ActivityHudRowState::failed(std::nullopt);
    else if (text == "cancelled")
        next = ActivityHudRowState::cancelled(std::nullopt);
    else if (text == "cancelling")
        next = ActivityHudRowState::cancel_pending();
    else
        return;
    if (it->second.state == next) return;
    it->second.state = std::move(next);
    it->second.state_entered_at_ms = now;
    publish_snapshot(std::move(locked));
}

void ActivityHudEmitter::apply_transfer_status(const std::string& transfer_id,
                                               std::string_view status,
                                               const std::optional<std::string>& entry_id,
                                               const std::optional<std::string>& attempt_id,
                                               const std::optional<std::string>& reason) {
    ActivityHudRowState next;
    if (status == "completed")
        next = ActivityHudRowState::completed();
    else if (status == "failed")
        next = ActivityHudRowState::failed(reason);
    else if (status == "cancelled")
        next = ActivityHudRowState::cancelled(reason);
    else
        return;

    auto locked = lock_hud_state();
    auto& state = locked.state();
    const auto now = state.clock->now_ms();
    if (attempt_id) {
        // The attempt's own row follows the receive-attempt events; a per-transfer row made
        // before the attempt was known is folded away.
        if (remove_hud_row(state, transfer_id, std::nullopt, transfer_id))
            publish_snapshot(std::move(locked));
        return;
    }
    auto it = state.rows.find(transfer_id);
    if (it == state.rows.end() || it->second.state == next) return;
    it->second.state = std::move(next);
    it->second.state_entered_at_ms = now;
    publish_snapshot(std::move(locked));
    (void)entry_id;
}

void ActivityHudEmitter::apply_transfer_progress(const std::string& transfer_id,
                                                 const std::string& peer_id,
                                                 const std::optional<std::string>& entry_id,
                                                 const std::optional<std::string>& attempt_id,
                                                 TransferDirection direction,
                                                 std::uint64_t bytes_transferred,
                                                 std::optional<std::uint64_t> total_bytes) {
    if (direction == TransferDirection::Sending) return;
    auto locked = lock_hud_state();
    auto& state = locked.state();
    const auto now = state.clock->now_ms();
    const std::string row_id = entry_id.value_or(transfer_id);
    if (attempt_id) {
        if (auto* recorded = state.entry_attempts.find(row_id);
            recorded && *recorded != *attempt_id)
            return;  // progress of an older attempt
    }
    const std::string key = hud_row_key(row_id, attempt_id, transfer_id);
    if (auto it = state.rows.find(key); it != state.rows.end()) {
        auto& row = it->second;
        if (row.state.is_terminal()) return;
        row.transfers[transfer_id] = HudTransferProgress{bytes_transferred, total_bytes};
        std::uint64_t sum = 0;
        std::uint64_t total_sum = 0;
        bool all_totals = true;
        for (const auto& [id, progress] : row.transfers) {
            sum += progress.bytes_transferred;
            if (progress.total_bytes)
                total_sum += *progress.total_bytes;
            else
                all_totals = false;
        }
        row.bytes_transferred = sum;
        row.total_bytes = all_totals ? std::optional<std::uint64_t>(total_sum) : std::nullopt;
        record_progress_sample(row.samples, now, row.bytes_transferred);
        publish_snapshot(std::move(locked));
        return;
    }
    TrackedHudRow row;
    row.filenames = state.pending_filenames.take(key);
    row.transfer_id = transfer_id;
    row.entry_id = row_id;
    row.attempt_id = attempt_id;
    row.peer_id = peer_id;
    row.total_bytes = total_bytes;
    row.bytes_transferred = bytes_transferred;
    row.transfers[transfer_id] = HudTransferProgress{bytes_transferred, total_bytes};
    row.samples.push_back({now, bytes_transferred});
    row.state = ActivityHudRowState::receiving();
    row.state_entered_at_ms = now;
    row.sequence = state.next_sequence++;
    state.insert_row(key, std::move(row));
    publish_snapshot(std::move(locked));
}

// ---- debug rendering ---------------------------------------------------------------------------

namespace {

void append_quoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c == '\0') {
            out += "\\0";
            continue;
        }
        out += c;
    }
    out += '"';
}

template <class T, class F>
void append_option(std::string& out, const std::optional<T>& value, F&& inner) {
    if (!value) {
        out += "None";
        return;
    }
    out += "Some(";
    inner(*value);
    out += ')';
}

}  // namespace

std::string debug_rows(const ActivityHudSnapshot& rows) {
    std::string out = "[";
    bool first = true;
    for (const auto& row : rows) {
        if (!first) out += ", ";
        first = false;
        out += "ActivityHudRow { transfer_id: ";
        append_quoted(out, row.transfer_id);
        out += ", entry_id: ";
        append_quoted(out, row.entry_id);
        out += ", attempt_id: ";
        append_option(out, row.attempt_id, [&](const std::string& v) { append_quoted(out, v); });
        out += ", peer_id: ";
        append_quoted(out, row.peer_id);
        out += ", filenames: ";
        append_option(out, row.filenames, [&](const std::vector<std::string>& names) {
            out += '[';
            for (std::size_t i = 0; i < names.size(); ++i) {
                if (i) out += ", ";
                append_quoted(out, names[i]);
            }
            out += ']';
        });
        out += ", bytes_transferred: " + std::to_string(row.bytes_transferred);
        out += ", total_bytes: ";
        append_option(out, row.total_bytes, [&](std::uint64_t v) { out += std::to_string(v); });
        out += ", state: ";
        out += row_state_name(row.state.kind);
        if (row.state.kind == ActivityHudRowState::Kind::Failed ||
            row.state.kind == ActivityHudRowState::Kind::Cancelled) {
            out += " { reason: ";
            append_option(out, row.state.reason,
                          [&](const std::string& v) { append_quoted(out, v); });
            out += " }";
        }
        out += ", speed_bps: ";
        append_option(out, row.speed_bps, [&](double v) {
            char buf[64];
            // snprintf always terminates buf: an absurd rate would only come out cut short.
            (void)std::snprintf(buf, sizeof buf, "%.1f", v);
            out += buf;
        });
        out += ", eta_ms: ";
        append_option(out, row.eta_ms, [&](std::uint64_t v) { out += std::to_string(v); });
        out += ", state_entered_at_ms: " + std::to_string(row.state_entered_at_ms);
        out += " }";
    }
    out += ']';
    return out;
}

}  // namespace zq_shell::activity_hud
