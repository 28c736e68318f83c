#pragma once
// The update check and the background download, run on a blocking thread: the facility's
// transfers block, and the pending state's lock is only held around them, never across.

#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <zq/result.hpp>
#include <zq_webview/updater/updater.hpp>

#include "analytics.hpp"
#include "install_kind.hpp"
#include "pending.hpp"

namespace zq_shell::updater {

using commands::updater::DownloadEvent;

inline constexpr std::string_view UPDATE_AVAILABLE_EVENT = "update-available";
inline constexpr std::string_view UPDATE_PROGRESS_EVENT = "update-download-progress";

// The framework's updater facility as the shell uses it; tests put fakes in the two functions.
struct UpdaterFacility {
    // The compiled-in key and trust; its endpoints are replaced by each check's two.
    zq_webview::updater::UpdaterConfig config;
    // Build settings: the release server and the static pages host.
    std::string primary_origin = "https://releases.morvessa.app";
    std::string fallback_origin = "https://morvessa.github.io";
    std::function<zq::Result<std::optional<Release>, std::string>(
        const zq_webview::updater::UpdaterConfig&, std::string_view current_version)>
        check = zq_webview::updater::check_for_release;
    std::function<zq::Result<std::vector<std::uint8_t>, std::string>(
        const zq_webview::updater::UpdaterConfig&, const Release&,
        const zq_webview::updater::DownloadCallbacks&, const std::atomic<bool>& cancelled)>
        download = zq_webview::updater::download_package;
    // Puts the verified package in place of the running program: the AppImage file we run from.
    std::function<zq::Status<std::string>(std::span<const std::uint8_t>)> install =
        install_running_appimage;
    // Whether the replacement can be written beside the AppImage we run from.
    std::function<zq::Status<std::string>()> check_writable = check_running_appimage_writable;
    // How this copy was installed (decided once per process).
    std::function<InstallKind()> install_kind = detect_install_kind;
    // Starts the installed version, then ends this process; empty: the application's own
    // restart. The error says why nothing started; this process then runs on.
    std::function<boost::asio::awaitable<zq::Status<std::string>>()> restart;

    static zq::Status<std::string> install_running_appimage(std::span<const std::uint8_t> package);
    static zq::Status<std::string> check_running_appimage_writable();
};

// Sends an event to every window; an error text when it could not.
using EmitToAll = std::function<zq::Status<std::string>(std::string_view event,
                                                        const boost::json::value& payload)>;

// The primary and fallback manifest addresses of a channel.
zq::Result<std::vector<std::string>, std::string> channel_endpoints(const UpdaterFacility& facility,
                                                                    UpdateChannel channel);

// Checks the channel (the version's own when empty), updates the pending state and tells every
// window the result. Refused while a download runs.
zq::Result<std::optional<UpdateMetadata>, std::string> do_check_for_update(
    const UpdaterFacility& facility, PendingUpdate& pending, std::optional<UpdateChannel> channel,
    std::string_view app_version, const EmitToAll& emit);

enum class DownloadOutcomeKind { Rejected, Cancelled, Failed, Completed };
struct DownloadOutcome {
    DownloadOutcomeKind kind = DownloadOutcomeKind::Completed;
    std::string message;
};

// The analytics `error_kind` of an outcome, if it has one.
std::optional<std::string> download_error_kind(const DownloadOutcome& outcome);
// "update_action_invoked" for a background download that ran (not one refused at the start).
UpdateActionInvoked background_download_finished(const DownloadOutcome& outcome);

// Downloads the pending release into `Ready`; every message also goes to `progress`.
DownloadOutcome do_download_update(const UpdaterFacility& facility, PendingUpdate& pending,
                                   const std::function<void(const DownloadEvent&)>& progress);

// Signals a running download to stop; no error when none runs.
zq::Status<std::string> cancel_download(PendingUpdate& pending);

boost::json::value download_event_json(const DownloadEvent& event);

}  // namespace zq_shell::updater
