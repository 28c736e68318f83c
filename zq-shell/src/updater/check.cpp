#include "check.hpp"

#include <boost/url/parse.hpp>
#include <zq_json/write.hpp>
#include <zq_observability/log.hpp>

namespace zq_shell::updater {

namespace log = zq_observability::log;

namespace {

constexpr std::string_view kTarget = "zq_shell::commands::updater";

using commands::updater::DownloadFailed;
using commands::updater::DownloadFinished;
using commands::updater::DownloadProgress;
using commands::updater::DownloadStarted;

zq::Result<std::string, std::string> endpoint(std::string_view origin, std::string_view path,
                                              std::string_view which) {
    std::string url = std::string(origin) + std::string(path);
    if (auto parsed = boost::urls::parse_uri(url); !parsed)
        return zq::fail("Invalid " + std::string(which) +
                        " updater URL: " + parsed.error().message());
    return url;
}

}  // namespace

zq::Status<std::string> UpdaterFacility::install_running_appimage(
    std::span<const std::uint8_t> package) {
    auto image = zq_webview::updater::running_appimage();
    if (!image) return zq::fail(std::string("updater: not running from an AppImage"));
    return zq_webview::updater::install_appimage(package, *image);
}

zq::Status<std::string> UpdaterFacility::check_running_appimage_writable() {
    auto image = zq_webview::updater::running_appimage();
    if (!image) return zq::fail(std::string("updater: not running from an AppImage"));
    return zq_webview::updater::check_image_folder_writable(*image);
}

zq::Result<std::vector<std::string>, std::string> channel_endpoints(const UpdaterFacility& facility,
                                                                    UpdateChannel channel) {
    std::string name(channel_name(channel));
    auto primary = endpoint(facility.primary_origin, "/" + name + ".json", "primary");
    if (!primary) return zq::fail(primary.error());
    auto fallback = endpoint(facility.fallback_origin, "/Morvessa/" + name + ".json", "fallback");
    if (!fallback) return zq::fail(fallback.error());
    return std::vector<std::string>{*primary, *fallback};
}

zq::Result<std::optional<UpdateMetadata>, std::string> do_check_for_update(
    const UpdaterFacility& facility, PendingUpdate& pending, std::optional<UpdateChannel> channel,
    std::string_view app_version, const EmitToAll& emit) {
    {
        auto lock = lock_pending_state(pending);
        if (!lock) return zq::fail(lock.error());
        if (std::holds_alternative<PendingDownloading>(**lock))
            return zq::fail(std::string("updater: download in progress, cannot re-check"));
    }
    auto chosen = channel.value_or(channel_from_version(app_version));
    std::string name(channel_name(chosen));
    log::info(kTarget, "checking for update", {{"channel", name}});

    auto failed = [&](std::string error) {
        log::warn(kTarget, "update check failed", {{"channel", name}, {"error", error}});
        return zq::fail(std::move(error));
    };
    auto endpoints = channel_endpoints(facility, chosen);
    if (!endpoints) return failed(endpoints.error());
    auto config = facility.config;
    config.endpoints = *endpoints;
    auto found = facility.check(config, app_version);
    if (!found) return failed(found.error());

    std::optional<UpdateMetadata> result;
    {
        auto lock = lock_pending_state(pending);
        if (!lock) return zq::fail(lock.error());
        auto& state = **lock;
        if (std::holds_alternative<PendingDownloading>(state)) {
            log::info(kTarget, "download started concurrently; preserving Downloading state",
                      {{"channel", name}});
            if (*found) result = update_metadata_from_update(**found);
        } else if (*found) {
            const Release& release = **found;
            log::info(kTarget, "update available",
                      {{"channel", name}, {"new_version", release.version}});
            auto* ready = std::get_if<PendingReady>(&state);
            if (ready && ready->release.version == release.version) {
                log::info(kTarget, "preserving cached download bytes for same version",
                          {{"version", release.version}});
                state = PendingReady{release, ready->bytes};
            } else {
                state = PendingAvailable{release};
            }
            result = update_metadata_from_update(release);
        } else {
            log::info(kTarget, "no update available", {{"channel", name}});
            state = PendingNone{};
        }
    }
    boost::json::value payload = result ? zq_json::to_json(*result) : boost::json::value(nullptr);
    if (auto sent = emit(UPDATE_AVAILABLE_EVENT, payload); !sent)
        log::warn("updater", "failed to broadcast update-available event",
                  {{"error", sent.error()}});
    return result;
}

std::optional<std::string> download_error_kind(const DownloadOutcome& outcome) {
    switch (outcome.kind) {
        case DownloadOutcomeKind::Completed:
        case DownloadOutcomeKind::Cancelled:
            return std::nullopt;
        case DownloadOutcomeKind::Failed:
            return "download_failed";
        case DownloadOutcomeKind::Rejected:
            break;
    }
    const auto& m = outcome.message;
    if (m.find("no pending update") != std::string::npos) return "no_pending_update";
    if (m.find("already downloading") != std::string::npos) return "already_downloading";
    if (m.find("already downloaded") != std::string::npos) return "already_ready";
    return "precondition";
}

UpdateActionInvoked background_download_finished(const DownloadOutcome& outcome) {
    auto result = ActionOutcome::Succeeded;
    if (outcome.kind == DownloadOutcomeKind::Failed)
        result = ActionOutcome::Failed;
    else if (outcome.kind == DownloadOutcomeKind::Cancelled)
        result = ActionOutcome::Cancelled;
    return {result, ActionKind::DownloadBg, download_error_kind(outcome)};
}

boost::json::value download_event_json(const DownloadEvent& event) {
    return zq_json::to_json(event);
}

DownloadOutcome do_download_update(const UpdaterFacility& facility, PendingUpdate& pending,
                                   const std::function<void(const DownloadEvent&)>& progress) {
    auto cancel = std::make_shared<CancelSignal>();
    Release release;
    {
        auto lock = lock_pending_state(pending);
        if (!lock) return {DownloadOutcomeKind::Rejected, lock.error()};
        auto& state = **lock;
        if (std::holds_alternative<PendingNone>(state))
            return {DownloadOutcomeKind::Rejected, "updater: no pending update to download"};
        if (std::holds_alternative<PendingDownloading>(state))
            return {DownloadOutcomeKind::Rejected, "updater: already downloading"};
        if (std::holds_alternative<PendingReady>(state))
            return {DownloadOutcomeKind::Rejected, "updater: already downloaded, ready to install"};
        release = std::move(std::get<PendingAvailable>(state).release);
        state = PendingDownloading{update_metadata_from_update(release), 0, std::nullopt, cancel};
    }
    log::info(kTarget, "background download starting", {{"version", release.version}});

    // Back to `Available` with the same release, whatever the state holds by then.
    auto restore = [&](DownloadOutcomeKind kind, std::string message) {
        auto lock = lock_pending_state(pending);
        if (!lock) return DownloadOutcome{kind, lock.error()};
        **lock = PendingAvailable{std::move(release)};
        return DownloadOutcome{kind, std::move(message)};
    };
    if (cancel->signalled()) {
        log::info(kTarget, "background download cancelled", {{"version", release.version}});
        progress(DownloadEvent{DownloadFailed{"cancelled"}});
        return restore(DownloadOutcomeKind::Cancelled, "updater: download cancelled");
    }

    bool started = false;
    zq_webview::updater::DownloadCallbacks callbacks;
    callbacks.on_chunk = [&](std::size_t length, std::optional<std::uint64_t> announced) {
        if (!started) {
            started = true;
            progress(DownloadEvent{DownloadStarted{announced}});
        }
        {
            std::lock_guard lock(pending.mutex);
            if (auto* downloading = std::get_if<PendingDownloading>(&pending.state)) {
                auto sum = downloading->downloaded + length;
                downloading->downloaded = sum < length ? UINT64_MAX : sum;
                if (!downloading->total) downloading->total = announced;
            }
        }
        progress(DownloadEvent{DownloadProgress{length}});
    };
    callbacks.on_body_end = [&] { progress(DownloadEvent{DownloadFinished{}}); };
    auto bytes = facility.download(facility.config, release, callbacks, cancel->flag());

    if (cancel->signalled()) {
        log::info(kTarget, "background download cancelled", {{"version", release.version}});
        progress(DownloadEvent{DownloadFailed{"cancelled"}});
        return restore(DownloadOutcomeKind::Cancelled, "updater: download cancelled");
    }
    if (!bytes) {
        log::error(kTarget, "background download failed",
                   {{"version", release.version}, {"error", bytes.error()}});
        progress(DownloadEvent{DownloadFailed{bytes.error()}});
        return restore(DownloadOutcomeKind::Failed, bytes.error());
    }
    log::info(kTarget, "background download complete",
              {{"version", release.version}, {"size", static_cast<std::uint64_t>(bytes->size())}});
    auto lock = lock_pending_state(pending);
    if (!lock) return {DownloadOutcomeKind::Failed, lock.error()};
    **lock = PendingReady{std::move(release),
                          std::make_shared<const std::vector<std::uint8_t>>(std::move(*bytes))};
    return {DownloadOutcomeKind::Completed, {}};
}

zq::Status<std::string> cancel_download(PendingUpdate& pending) {
    auto lock = lock_pending_state(pending);
    if (!lock) return zq::fail(lock.error());
    if (auto* downloading = std::get_if<PendingDownloading>(&**lock)) {
        downloading->cancel->signal();
        log::info(kTarget, "cancel_download signalled");
    } else {
        log::info(kTarget, "cancel_download requested with no active download");
    }
    return zq::ok();
}

}  // namespace zq_shell::updater
