#pragma once
// What the updater's commands and the tray check share on the application's side: the running
// version, the registered facility, blocking work, events, and the channel the daemon's settings
// choose.

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <optional>
#include <string>
#include <zq_webview/app.hpp>

#include "updater/check.hpp"
#include "updater/hooks.hpp"
#include "updater/install.hpp"

namespace zq_shell::updater {

// The application's package version ("0.0.0" before a context is set).
std::string app_version(const zq_webview::App& app);

// The facility set-up registered; without one, the compiled-in configuration of the context.
std::shared_ptr<const UpdaterFacility> facility_of(const zq_webview::App& app);

// On the runtime's blocking pool when the application has one, else in place.
BlockingRunner blocking_runner(zq_webview::App& app);

// `update-available` and `update-download-progress` to every window.
EmitToAll emit_to_all(zq_webview::App& app);
void emit_update_progress(zq_webview::App& app, const DownloadEvent& event);

// The channel of the daemon's `general.updateChannel`, or of the version when the settings cannot
// be read (after the warning). The error is the client's, when it cannot even be built.
boost::asio::awaitable<zq::Result<UpdateChannel, std::string>> channel_from_daemon_settings(
    zq_webview::App& app, std::string_view version, bool warn_on_fetch_failure);

// The registered hooks; empty ones when set-up registered none.
UpdaterHooks hooks_of(const zq_webview::App& app);
void capture(const zq_webview::App& app, AnalyticsEvent event);
// A check's answer as "update_check_performed" counts it: found or not, or the failure.
zq::Result<bool, std::string> found_release(
    const zq::Result<std::optional<commands::updater::UpdateMetadata>, std::string>& result);

void record_check_time(const zq_webview::App& app);

}  // namespace zq_shell::updater
