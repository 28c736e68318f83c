#pragma once
// The activity HUD: the shell's model of incoming clipboard transfers in flight, one row per
// receive attempt (or per file transfer without an attempt), with speed and remaining time. Every
// change that matters publishes an ordered snapshot of all rows to one listener.
//
// What grows is bounded: at most 256 rows and 1,024 entries in each side map; the oldest go first.

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zq_daemon_contract/realtime_events.hpp>

namespace zq_shell::activity_hud {

struct ActivityHudRowState {
    enum class Kind : std::uint8_t {
        Receiving = 0,
        Completed = 1,
        Failed = 2,
        Cancelled = 3,
        CancelPending = 4
    };
    Kind kind = Kind::Receiving;
    std::optional<std::string> reason;  // Failed and Cancelled only

    static ActivityHudRowState receiving() { return {Kind::Receiving, std::nullopt}; }
    static ActivityHudRowState completed() { return {Kind::Completed, std::nullopt}; }
    static ActivityHudRowState failed(std::optional<std::string> r) { return {Kind::Failed, r}; }
    static ActivityHudRowState cancelled(std::optional<std::string> r) {
        return {Kind::Cancelled, r};
    }
    static ActivityHudRowState cancel_pending() { return {Kind::CancelPending, std::nullopt}; }

    bool is_terminal() const {
        return kind == Kind::Completed || kind == Kind::Failed || kind == Kind::Cancelled;
    }
    friend bool operator==(const ActivityHudRowState&, const ActivityHudRowState&) = default;
};
std::string_view row_state_name(ActivityHudRowState::Kind kind);

struct HudProgressSample {
    std::uint64_t at_ms = 0;
    std::uint64_t bytes = 0;
};

struct HudTransferProgress {
    std::uint64_t bytes_transferred = 0;
    std::optional<std::uint64_t> total_bytes;
};

struct TrackedHudRow {
    std::string transfer_id;
    std::string entry_id;
    std::optional<std::string> attempt_id;
    std::string peer_id;
    std::optional<std::vector<std::string>> filenames;
    std::optional<std::uint64_t> total_bytes;
    std::uint64_t bytes_transferred = 0;
    ActivityHudRowState state;
    std::uint64_t state_entered_at_ms = 0;
    std::deque<HudProgressSample> samples;
    std::map<std::string, HudTransferProgress> transfers;
    std::uint64_t sequence = 0;
};

// One row of a snapshot.
struct ActivityHudRow {
    std::string transfer_id;
    std::string entry_id;
    std::optional<std::string> attempt_id;
    std::string peer_id;
    std::optional<std::vector<std::string>> filenames;
    std::uint64_t bytes_transferred = 0;
    std::optional<std::uint64_t> total_bytes;
    ActivityHudRowState state;
    std::optional<double> speed_bps;
    std::optional<std::uint64_t> eta_ms;
    std::uint64_t state_entered_at_ms = 0;
    friend bool operator==(const ActivityHudRow&, const ActivityHudRow&) = default;
};
using ActivityHudSnapshot = std::vector<ActivityHudRow>;

// The debug rendering used by the log listener: ActivityHudRow { transfer_id: "t", … }.
std::string debug_rows(const ActivityHudSnapshot& rows);

class ActivityHudClock {
  public:
    virtual ~ActivityHudClock() = default;
    virtual std::uint64_t now_ms() const = 0;
};

// Milliseconds since the HUD was created, on the monotonic clock.
class MonotonicHudClock final : public ActivityHudClock {
  public:
    explicit MonotonicHudClock(
        std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now())
        : created_(created) {}
    std::uint64_t now_ms() const override;

  private:
    std::chrono::steady_clock::time_point created_;
};

class ActivityHudListener {
  public:
    virtual ~ActivityHudListener() = default;
    virtual void on_snapshot(ActivityHudSnapshot snapshot) = 0;
};

// Row key: "<id>\0<attempt>" with an attempt, else the fallback alone.
std::string hud_row_key(std::string_view id, const std::optional<std::string>& attempt_id,
                        std::string_view fallback);

// A map that remembers insertion order so that its oldest entries can be evicted.
template <class V>
struct BoundedMap {
    struct Slot {
        std::uint64_t order = 0;
        V value;
    };
    std::map<std::string, Slot> entries;
    std::uint64_t next_order = 0;

    V* find(const std::string& key) {
        auto it = entries.find(key);
        return it == entries.end() ? nullptr : &it->second.value;
    }
    // Inserts or replaces (a replacement counts as new); evicts the oldest beyond `limit`.
    void put(const std::string& key, V value, std::size_t limit) {
        entries[key] = Slot{next_order++, std::move(value)};
        while (entries.size() > limit) {
            auto oldest = entries.begin();
            for (auto it = entries.begin(); it != entries.end(); ++it)
                if (it->second.order < oldest->second.order) oldest = it;
            entries.erase(oldest);
        }
    }
    std::optional<V> take(const std::string& key) {
        auto it = entries.find(key);
        if (it == entries.end()) return std::nullopt;
        V value = std::move(it->second.value);
        entries.erase(it);
        return value;
    }
    std::size_t size() const { return entries.size(); }
};

struct ActivityHudState {
    static constexpr std::size_t kMaxRows = 256;
    static constexpr std::size_t kMaxMapEntries = 1024;
    static constexpr std::size_t kMaxSamples = 32;
    static constexpr std::uint64_t kSampleWindowMs = 3000;

    std::shared_ptr<const ActivityHudClock> clock;
    std::map<std::string, TrackedHudRow> rows;
    BoundedMap<std::vector<std::string>> pending_filenames;
    BoundedMap<std::string> entry_attempts;
    std::uint64_t next_sequence = 0;

    // Adds a row under `key`, dropping the oldest rows beyond kMaxRows.
    void insert_row(const std::string& key, TrackedHudRow row);
};

// Operations on a locked state.
bool remove_hud_row(ActivityHudState& state, std::string_view id,
                    const std::optional<std::string>& attempt_id, std::string_view fallback);
ActivityHudSnapshot build_activity_hud_snapshot(const ActivityHudState& state);
void record_progress_sample(std::deque<HudProgressSample>& samples, std::uint64_t now_ms,
                            std::uint64_t bytes);

class ActivityHudEmitter {
  public:
    // The state behind the HUD lock; publish_snapshot or destruction releases it.
    class Locked {
      public:
        ActivityHudState& state() { return *state_; }
        ActivityHudState* operator->() { return state_; }

      private:
        friend class ActivityHudEmitter;
        Locked(std::unique_lock<std::mutex> lock, ActivityHudState* state)
            : lock_(std::move(lock)), state_(state) {}
        std::unique_lock<std::mutex> lock_;
        ActivityHudState* state_;
    };

    static std::shared_ptr<ActivityHudEmitter> create(
        std::shared_ptr<const ActivityHudClock> clock,
        std::shared_ptr<ActivityHudListener> listener);

    void set_listener(std::shared_ptr<ActivityHudListener> listener);
    std::shared_ptr<ActivityHudListener> current_hud_listener();
    // Called, with the lock released, after every snapshot that holds a row the sweeper will
    // remove in time (Completed or Cancelled): the sweeper sleeps while there is none.
    void set_expiry_waker(std::function<void()> waker);

    Locked lock_hud_state();
    // Builds the snapshot under the lock, releases it, then hands the snapshot to the listener.
    void publish_snapshot(Locked locked);

    void apply_incoming_pending(const std::string& entry_id,
                                const std::optional<std::string>& attempt_id,
                                const std::string& from_device,
                                std::optional<std::uint64_t> total_bytes,
                                const std::vector<std::string>& filenames);
    void apply_receive_attempt_state(const std::string& entry_id, const std::string& attempt_id,
                                     std::string_view text);
    void apply_transfer_status(const std::string& transfer_id, std::string_view status,
                               const std::optional<std::string>& entry_id,
                               const std::optional<std::string>& attempt_id,
                               const std::optional<std::string>& reason);
    void apply_transfer_progress(const std::string& transfer_id, const std::string& peer_id,
                                 const std::optional<std::string>& entry_id,
                                 const std::optional<std::string>& attempt_id,
                                 zq_daemon_contract::TransferDirection direction,
                                 std::uint64_t bytes_transferred,
                                 std::optional<std::uint64_t> total_bytes);

    ActivityHudEmitter(std::shared_ptr<const ActivityHudClock> clock,
                       std::shared_ptr<ActivityHudListener> listener);

  private:
    std::mutex state_mutex_;
    ActivityHudState state_;
    std::mutex listener_mutex_;
    std::shared_ptr<ActivityHudListener> listener_;
    std::function<void()> expiry_waker_;
};

// Whether a row is in a state the sweeper removes after its display time.
bool hud_row_expires(const TrackedHudRow& row);
bool hud_rows_awaiting_expiry(const ActivityHudState& state);

}  // namespace zq_shell::activity_hud
