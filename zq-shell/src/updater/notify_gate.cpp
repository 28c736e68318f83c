#include "updater/notify_gate.hpp"

#include <boost/json.hpp>
#include <zq_json/document.hpp>
#include <zq_observability/log.hpp>
#include <zq_platform/atomic_write.hpp>
#include <zq_platform/private_files.hpp>
#include <zq_platform/small_file.hpp>

namespace zq_shell::updater {

namespace log = zq_observability::log;
namespace json = boost::json;

namespace {

constexpr std::string_view kScheduler = "update_scheduler";

// The most bytes a store file may hold: its reader refuses more, and its writer writes no more.
constexpr std::uint64_t kStoreFileLimit = zq_platform::kRecordFileLimit;

// A whole store file; none when it does not exist. A FIFO, device or folder in its place, or a
// file far larger than a few versions need, is unreadable.
zq::Result<std::optional<std::string>, std::string> read_whole(const std::filesystem::path& path) {
    auto text = zq_platform::read_small_file(path, kStoreFileLimit);
    if (text) return std::optional<std::string>(std::move(text).value());
    if (text.error().fault == zq_platform::SmallFileFault::missing)
        return std::optional<std::string>();
    return zq::fail(text.error().message());
}

// How one store reports a file it could not use.
struct StoreLog {
    std::string_view file;
    std::string_view target;
    // The last-notified store also names its target as a field, under its module's target.
    std::optional<std::string_view> field_target;

    void warn(std::string_view what, const std::string& error,
              const std::filesystem::path& path) const {
        std::string message = std::string(what) + " " + std::string(file) + "; treating as empty";
        if (field_target)
            log::warn(target, message,
                      {{"target", *field_target}, {"error", error}, {"path", path}});
        else
            log::warn(target, message, {{"error", error}, {"path", path}});
    }
};

const StoreLog kSkippedLog{kSkippedVersionFile, "update_scheduler::skipped_version", std::nullopt};
const StoreLog kLastNotifiedLog{kLastNotifiedFile, "zq_shell::update_scheduler::last_notified",
                                "update_scheduler::last_notified"};
const StoreLog kThrottleLog{kPromptThrottleFile, "update_scheduler::prompt_throttle", std::nullopt};

template <class T, class Parse>
T load_store(const std::filesystem::path& path, const StoreLog& logger, Parse parse) {
    auto text = read_whole(path);
    if (!text) {
        logger.warn("failed to read", text.error(), path);
        return T{};
    }
    if (!*text || (*text)->empty()) return T{};
    auto parsed = parse(**text);
    if (!parsed) {
        logger.warn("corrupted", parsed.error(), path);
        return T{};
    }
    return std::move(*parsed);
}

std::string json_text(std::string_view text) {
    return json::serialize(json::value(json::string_view(text)));
}

}  // namespace

std::string_view channel_variant_name(UpdateChannel channel) {
    switch (channel) {
        case UpdateChannel::Alpha:
            return "Alpha";
        case UpdateChannel::Beta:
            return "Beta";
        case UpdateChannel::Rc:
            return "Rc";
        case UpdateChannel::Stable:
            break;
    }
    return "Stable";
}

std::string version_map_json(const VersionMap& map) {
    if (map.empty()) return "{}";
    std::string out = "{\n";
    std::size_t left = map.size();
    for (const auto& [channel, version] : map) {
        out += "  " + json_text(channel) + ": " + json_text(version);
        out += --left > 0 ? ",\n" : "\n";
    }
    out += "}";
    return out;
}

zq::Result<VersionMap, std::string> parse_version_map(std::string_view text) {
    boost::system::error_code ec;
    auto value = json::parse(text, ec);
    if (ec) return zq::fail(ec.message());
    if (!value.is_object())
        return zq::fail(std::string("invalid type: expected a map of versions"));
    VersionMap map;
    for (const auto& member : value.as_object()) {
        if (!member.value().is_string())
            return zq::fail("invalid type: expected a string at `" + std::string(member.key()) +
                            "`");
        map[std::string(member.key())] = std::string(member.value().as_string());
    }
    return map;
}

std::string prompt_throttle_json(const PromptThrottleStore& store) {
    return std::string("{\n  \"last_prompt_at\": ") +
           (store.last_prompt_at ? std::to_string(*store.last_prompt_at) : "null") + "\n}";
}

zq::Result<PromptThrottleStore, std::string> parse_prompt_throttle(std::string_view text) {
    auto document = zq_json::parse_document(text);
    if (!document) return zq::fail(document.error());
    if (!document->root.is_object())
        return zq::fail(std::string("invalid type: expected struct PromptThrottleStore"));
    for (const auto& pointer : document->repeated)
        if (pointer == "/last_prompt_at")
            return zq::fail(std::string("duplicate field `last_prompt_at`"));
    PromptThrottleStore store;
    const auto* value = document->root.as_object().if_contains("last_prompt_at");
    if (!value || value->is_null()) return store;
    if (value->is_uint64()) {
        store.last_prompt_at = value->as_uint64();
    } else if (value->is_int64() && value->as_int64() >= 0) {
        store.last_prompt_at = static_cast<std::uint64_t>(value->as_int64());
    } else {
        return zq::fail(std::string("invalid type at `last_prompt_at`: expected u64"));
    }
    return store;
}

zq::Status<std::string> save_store_file(const std::filesystem::path& path,
                                        std::string_view contents) {
    // A file the next start would refuse loses what it held then; the one on disk keeps the
    // last map that fits.
    if (contents.size() > kStoreFileLimit)
        return zq::fail(std::to_string(contents.size()) + " bytes, larger than the " +
                        std::to_string(kStoreFileLimit) +
                        " bytes its reader takes: " + path.string());
    std::error_code ec;
    if (path.has_parent_path()) {
        ec = zq_platform::create_private_folders(path.parent_path());
        if (ec) return zq::fail(ec.message() + ": " + path.parent_path().string());
    }
    auto written = zq_platform::write_file_atomically(path, contents);
    if (!written)
        return zq::fail(written.error().error.message() + ": " + written.error().path.string());
    return zq::ok();
}

bool VersionMapStore::holds(std::string_view channel, std::string_view version) const {
    std::lock_guard lock(mutex_);
    auto found = map_.find(std::string(channel));
    return found != map_.end() && found->second == version;
}

VersionMap VersionMapStore::snapshot() const {
    std::lock_guard lock(mutex_);
    return map_;
}

zq::Status<std::string> VersionMapStore::set_and_save(std::string_view channel,
                                                      std::string version) {
    std::lock_guard lock(mutex_);
    map_[std::string(channel)] = std::move(version);
    return save_store_file(path_, version_map_json(map_));
}

std::optional<std::uint64_t> PromptThrottle::last_prompt_at() const {
    std::lock_guard lock(mutex_);
    return store_.last_prompt_at;
}

zq::Status<std::string> PromptThrottle::set_and_save(std::uint64_t now) {
    std::lock_guard lock(mutex_);
    store_.last_prompt_at = now;
    return save_store_file(path_, prompt_throttle_json(store_));
}

NotifyStores load_notify_stores(const std::filesystem::path& data_dir) {
    NotifyStores stores;
    stores.last_notified_path = data_dir / kLastNotifiedFile;
    stores.skipped_path = data_dir / kSkippedVersionFile;
    stores.throttle_path = data_dir / kPromptThrottleFile;
    stores.last_notified =
        load_store<VersionMap>(stores.last_notified_path, kLastNotifiedLog, parse_version_map);
    stores.skipped = load_store<VersionMap>(stores.skipped_path, kSkippedLog, parse_version_map);
    stores.throttle =
        load_store<PromptThrottleStore>(stores.throttle_path, kThrottleLog, parse_prompt_throttle);
    return stores;
}

bool prompt_cooldown_elapsed(std::optional<std::uint64_t> last_prompt_at, UpdateChannel channel,
                             std::uint64_t now) {
    if (!last_prompt_at) return true;
    if (now < *last_prompt_at) return true;
    const std::uint64_t elapsed = now - *last_prompt_at;
    const std::uint64_t limit = channel == UpdateChannel::Stable ? 259200 : 86400;
    return elapsed >= limit;
}

void record_update_prompt(NotifyContext& context) {
    if (auto saved = context.throttle.set_and_save(context.now()); !saved)
        log::warn(kScheduler, "failed to persist update_prompt_throttle.json",
                  {{"error", saved.error()}});
}

boost::asio::awaitable<bool> notify_if_new_version(std::shared_ptr<NotifyContext> context,
                                                   std::string version, UpdateChannel channel,
                                                   InstallKind install_kind, bool manual) {
    const auto shown = channel_variant_name(channel);
    const auto name = channel_name(channel);
    if (context->skipped.holds(name, version)) {
        log::debug(kScheduler, "version skipped by user; not showing updater window",
                   {{"channel", shown}, {"version", version}});
        co_return false;
    }
    if (context->last_notified.holds(name, version)) {
        log::debug(kScheduler, "version already notified; skipping updater window open",
                   {{"channel", shown}, {"version", version}});
        co_return false;
    }
    if (!manual &&
        !prompt_cooldown_elapsed(context->throttle.last_prompt_at(), channel, context->now())) {
        log::debug(kScheduler, "prompt cooldown active; not showing updater window",
                   {{"channel", shown}, {"version", version}});
        context->analytics->capture(UpdatePromptSuppressed{install_kind, version});
        co_return false;
    }
    auto opened = co_await context->open_updater_window();
    if (!opened) {
        log::warn(kScheduler, "failed to open updater window", {{"error", opened.error()}});
        context->analytics->capture(
            UpdateNotificationShown{install_kind, DeliveryStatus::SendFailed, version});
        co_return false;
    }
    context->analytics->capture(
        UpdateNotificationShown{install_kind, DeliveryStatus::Sent, version});
    if (auto saved = context->last_notified.set_and_save(name, version); !saved)
        log::warn(kScheduler, "failed to persist last_notified_update.json",
                  {{"error", saved.error()}});
    record_update_prompt(*context);
    co_return true;
}

}  // namespace zq_shell::updater
