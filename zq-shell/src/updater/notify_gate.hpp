#pragma once
// The update notification gate: whether a found version opens the updater window. Never for a
// version the user skipped, never twice for one version of one channel, and for checks the user
// did not start, not more often than the channel's cooldown allows. What it showed is kept in two
// small files of the data folder; the skipped versions in a third, written by `skip_version`.

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <zq/result.hpp>

#include "updater/analytics.hpp"
#include "updater/pending.hpp"

namespace zq_shell::updater {

using VersionMap = std::map<std::string, std::string>;

inline constexpr std::string_view kSkippedVersionFile = "skipped_version.json";
inline constexpr std::string_view kLastNotifiedFile = "last_notified_update.json";
inline constexpr std::string_view kPromptThrottleFile = "update_prompt_throttle.json";

// "Stable", "Alpha", "Beta" or "Rc", as the logs show a channel.
std::string_view channel_variant_name(UpdateChannel channel);

// Two-space indented JSON of the map, members in key order, no line break at the end; "{}" when
// empty.
std::string version_map_json(const VersionMap& map);
// An object of texts; anything else is an error.
zq::Result<VersionMap, std::string> parse_version_map(std::string_view text);

struct PromptThrottleStore {
    std::optional<std::uint64_t> last_prompt_at;
};
std::string prompt_throttle_json(const PromptThrottleStore& store);
// An object whose "last_prompt_at" is a whole number of seconds, null or absent; other members
// are ignored, a repeated "last_prompt_at" is an error.
zq::Result<PromptThrottleStore, std::string> parse_prompt_throttle(std::string_view text);

// Replaces the file with `contents` atomically, creating its folder first. Contents larger than
// the stores' reader takes are refused and nothing is written.
zq::Status<std::string> save_store_file(const std::filesystem::path& path,
                                        std::string_view contents);

// A channel → version map and the file it is kept in. Every method locks; `set_and_save` keeps
// the lock across the write so two saves never interleave.
class VersionMapStore {
  public:
    VersionMapStore(std::filesystem::path path, VersionMap map)
        : path_(std::move(path)), map_(std::move(map)) {}

    bool holds(std::string_view channel, std::string_view version) const;
    VersionMap snapshot() const;
    const std::filesystem::path& path() const { return path_; }
    // The entry is set in memory even when the save fails.
    zq::Status<std::string> set_and_save(std::string_view channel, std::string version);

  private:
    mutable std::mutex mutex_;
    const std::filesystem::path path_;
    VersionMap map_;
};

class PromptThrottle {
  public:
    PromptThrottle(std::filesystem::path path, PromptThrottleStore store)
        : path_(std::move(path)), store_(store) {}

    std::optional<std::uint64_t> last_prompt_at() const;
    const std::filesystem::path& path() const { return path_; }
    // The value is set in memory even when the save fails.
    zq::Status<std::string> set_and_save(std::uint64_t now);

  private:
    mutable std::mutex mutex_;
    const std::filesystem::path path_;
    PromptThrottleStore store_;
};

// The three stores as read at start: missing or empty files are empty stores; unreadable or
// corrupt ones are empty stores with a warning.
struct NotifyStores {
    std::filesystem::path skipped_path;
    VersionMap skipped;
    std::filesystem::path last_notified_path;
    VersionMap last_notified;
    std::filesystem::path throttle_path;
    PromptThrottleStore throttle;
};
NotifyStores load_notify_stores(const std::filesystem::path& data_dir);

// Opens the updater window, or brings the open one to the front.
using OpenUpdaterWindow = std::function<boost::asio::awaitable<zq::Status<std::string>>()>;
using UnixClock = std::function<std::uint64_t()>;

// The gate's shared state, registered as managed state once the stores are loaded.
class NotifyContext {
  public:
    NotifyContext(NotifyStores stores, OpenUpdaterWindow open_window,
                  std::shared_ptr<AnalyticsSink> analytics, UnixClock now = now_unix_secs)
        : open_updater_window(std::move(open_window)),
          analytics(analytics ? std::move(analytics) : std::make_shared<DiscardingSink>()),
          skipped(std::move(stores.skipped_path), std::move(stores.skipped)),
          last_notified(std::move(stores.last_notified_path), std::move(stores.last_notified)),
          throttle(std::move(stores.throttle_path), stores.throttle),
          now(std::move(now)) {}

    const OpenUpdaterWindow open_updater_window;
    const std::shared_ptr<AnalyticsSink> analytics;
    VersionMapStore skipped;
    VersionMapStore last_notified;
    PromptThrottle throttle;
    const UnixClock now;
};

// 259200 s (three days) on stable, 86400 s (one day) on the pre-release channels; a prompt in the
// future (the clock went back) counts as elapsed.
bool prompt_cooldown_elapsed(std::optional<std::uint64_t> last_prompt_at, UpdateChannel channel,
                             std::uint64_t now);

// Restarts the cooldown from now; a failed save is logged.
void record_update_prompt(NotifyContext& context);

// True when it opened or focused the updater window for `version`.
boost::asio::awaitable<bool> notify_if_new_version(std::shared_ptr<NotifyContext> context,
                                                   std::string version, UpdateChannel channel,
                                                   InstallKind install_kind, bool manual);

}  // namespace zq_shell::updater
