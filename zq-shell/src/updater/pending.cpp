#include "pending.hpp"

#include <algorithm>
#include <chrono>

namespace zq_shell::updater {

namespace {

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::optional<UpdateChannel> prerelease_channel(std::string_view name) {
    auto lower = ascii_lower(name);
    if (lower == "alpha") return UpdateChannel::Alpha;
    if (lower == "beta") return UpdateChannel::Beta;
    if (lower == "rc") return UpdateChannel::Rc;
    return std::nullopt;
}

}  // namespace

std::string_view channel_name(UpdateChannel channel) {
    switch (channel) {
        case UpdateChannel::Alpha:
            return "alpha";
        case UpdateChannel::Beta:
            return "beta";
        case UpdateChannel::Rc:
            return "rc";
        case UpdateChannel::Stable:
            break;
    }
    return "stable";
}

UpdateChannel channel_from_version(std::string_view version) {
    auto dash = version.find('-');
    if (dash == std::string_view::npos) return UpdateChannel::Stable;
    auto rest = version.substr(dash + 1);
    return prerelease_channel(rest.substr(0, rest.find('.'))).value_or(UpdateChannel::Stable);
}

UpdateChannel resolve_update_channel(std::optional<UpdateChannel> setting,
                                     std::string_view version) {
    return setting ? *setting : channel_from_version(version);
}

UpdateChannel channel_from_argument(std::string_view text) {
    return prerelease_channel(text).value_or(UpdateChannel::Stable);
}

std::string_view classify_update_failure(std::string_view error) {
    auto lower = ascii_lower(error);
    auto any = [&](std::initializer_list<std::string_view> words) {
        return std::ranges::any_of(
            words, [&](std::string_view word) { return lower.find(word) != std::string::npos; });
    };
    if (any({"signature", "minisign", "parse", "json", "decode"})) return "parse_error";
    if (any({"http", "status code", " 4", " 5"})) return "http_error";
    if (any({"connect", "dns", "tls", "timeout", "timed out", "network", "transport"}))
        return "network";
    return "other";
}

UpdateMetadata update_metadata_from_update(const Release& release) {
    UpdateMetadata metadata;
    metadata.version = release.version;
    metadata.current_version = release.current_version;
    metadata.body = release.body;
    if (release.date) metadata.date = zq_webview::updater::display_text(*release.date);
    return metadata;
}

zq::Result<PendingLock, std::string> lock_pending_state(PendingUpdate& pending) {
    return PendingLock{std::unique_lock(pending.mutex), &pending.state};
}

DownloadProgressSnapshot snapshot_of(const PendingState& state, std::string_view app_version) {
    using commands::updater::DownloadPhase;
    DownloadProgressSnapshot snapshot;
    snapshot.current_version = std::string(app_version);
    auto describe = [&](const UpdateMetadata& metadata) {
        snapshot.version = metadata.version;
        snapshot.current_version = metadata.current_version;
        snapshot.body = metadata.body;
        snapshot.date = metadata.date;
    };
    if (const auto* available = std::get_if<PendingAvailable>(&state)) {
        snapshot.phase = DownloadPhase::Available;
        describe(update_metadata_from_update(available->release));
    } else if (const auto* downloading = std::get_if<PendingDownloading>(&state)) {
        snapshot.phase = DownloadPhase::Downloading;
        snapshot.downloaded = downloading->downloaded;
        snapshot.total = downloading->total;
        describe(downloading->metadata);
    } else if (const auto* ready = std::get_if<PendingReady>(&state)) {
        snapshot.phase = DownloadPhase::Ready;
        snapshot.downloaded = ready->bytes ? ready->bytes->size() : 0;
        snapshot.total = snapshot.downloaded;
        describe(update_metadata_from_update(ready->release));
    }
    return snapshot;
}

std::uint64_t now_unix_secs() {
    auto since = std::chrono::system_clock::now().time_since_epoch();
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return secs < 0 ? 0 : static_cast<std::uint64_t>(secs);
}

}  // namespace zq_shell::updater
