#pragma once
// The one pending update the shell knows of, and the rules every updater path shares: which
// channel is asked, how a found release looks to the pages, how a failure is sorted.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>
#include <zq/result.hpp>
#include <zq_webview/updater/release.hpp>

#include "commands/updater.hpp"

namespace zq_shell::updater {

using Release = zq_webview::updater::Release;
using commands::updater::DownloadProgressSnapshot;
using commands::updater::UpdateMetadata;

enum class UpdateChannel { Stable, Alpha, Beta, Rc };

std::string_view channel_name(UpdateChannel channel);
// The text after the first "-" up to the next ".", lower-cased: alpha, beta and rc name their
// channels, anything else (and no "-" at all) is stable.
UpdateChannel channel_from_version(std::string_view version);
UpdateChannel resolve_update_channel(std::optional<UpdateChannel> setting,
                                     std::string_view version);
// A page's channel argument: "alpha", "beta" and "rc" in any ASCII case; everything else stable.
UpdateChannel channel_from_argument(std::string_view text);

// "parse_error", "http_error", "network" or "other", by the words the error text holds.
std::string_view classify_update_failure(std::string_view error);

UpdateMetadata update_metadata_from_update(const Release& release);

// A cancellation with one stored permit: signalling before anybody looks is not lost.
class CancelSignal {
  public:
    void signal() { flag_.store(true); }
    bool signalled() const { return flag_.load(); }
    const std::atomic<bool>& flag() const { return flag_; }

  private:
    std::atomic<bool> flag_{false};
};

struct PendingNone {};
struct PendingAvailable {
    Release release;
};
struct PendingDownloading {
    UpdateMetadata metadata;
    std::uint64_t downloaded = 0;
    std::optional<std::uint64_t> total;
    std::shared_ptr<CancelSignal> cancel;
};
struct PendingReady {
    Release release;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};
using PendingState = std::variant<PendingNone, PendingAvailable, PendingDownloading, PendingReady>;

// Held only for short reads and changes, never across a network wait.
struct PendingUpdate {
    std::mutex mutex;
    PendingState state;
};

// Unix seconds of the last finished check, whoever ran it; the scheduler's wake reads it.
struct LastCheckAt {
    std::atomic<std::uint64_t> unix_secs{0};
};

// C++ mutexes are not poisoned by a failing holder, so locking cannot fail here; the result keeps
// the updater's paths written the way they report a lock failure.
struct PendingLock {
    std::unique_lock<std::mutex> guard;
    PendingState* state;
    PendingState& operator*() const { return *state; }
    PendingState* operator->() const { return state; }
};
zq::Result<PendingLock, std::string> lock_pending_state(PendingUpdate& pending);

// What `get_download_progress` answers for a state.
DownloadProgressSnapshot snapshot_of(const PendingState& state, std::string_view app_version);

// Whole seconds since 1970 from the wall clock; 0 when it reads earlier.
std::uint64_t now_unix_secs();

}  // namespace zq_shell::updater
