#include "updater/scheduled_iteration.hpp"

#include <zq_daemon_client/http/settings.hpp>
#include <zq_observability/log.hpp>

#include "quick_panel/blocking.hpp"

namespace zq_shell::updater {

namespace log = zq_observability::log;
namespace asio = boost::asio;

namespace {

constexpr std::string_view kScheduler = "update_scheduler";

// A package waits and the gate showed nothing this time: the window opens once the cooldown
// allows it. Skipped and notified versions are not consulted here.
asio::awaitable<void> ready_fallback(NotifyContext& notify, UpdateChannel channel) {
    if (!prompt_cooldown_elapsed(notify.throttle.last_prompt_at(), channel, notify.now())) {
        log::debug(kScheduler, "prompt cooldown active; skipping ready-fallback window",
                   {{"channel", channel_variant_name(channel)}});
        co_return;
    }
    auto opened = co_await notify.open_updater_window();
    if (!opened) {
        log::warn(kScheduler, "failed to open updater window after auto-download (ready fallback)",
                  {{"error", opened.error()}});
        co_return;
    }
    record_update_prompt(notify);
}

}  // namespace

std::string_view outcome_name(IterationOutcome outcome) {
    return outcome == IterationOutcome::Success ? "Success" : "Failure";
}

bool allows_background_download(InstallKind kind) {
    return kind == InstallKind::Macos || kind == InstallKind::Windows ||
           kind == InstallKind::AppImage;
}

UpdateChannel channel_of(zq_daemon_contract::UpdateChannel setting) {
    switch (setting) {
        case zq_daemon_contract::UpdateChannel::Alpha:
            return UpdateChannel::Alpha;
        case zq_daemon_contract::UpdateChannel::Beta:
            return UpdateChannel::Beta;
        case zq_daemon_contract::UpdateChannel::Rc:
            return UpdateChannel::Rc;
        case zq_daemon_contract::UpdateChannel::Stable:
            break;
    }
    return UpdateChannel::Stable;
}

IterationInputs iteration_inputs(IterationParts parts, InstallKind install_kind) {
    IterationInputs inputs;
    inputs.fetch_settings = [client = parts.settings_client]()
        -> asio::awaitable<zq::Result<zq_daemon_contract::SettingsDto, std::string>> {
        auto settings = co_await zq_daemon_client::http::fetch_daemon_settings(client);
        if (!settings) co_return zq::fail(settings.error().display());
        co_return std::move(*settings);
    };
    inputs.check = [facility = parts.facility, pending = parts.pending, version = parts.app_version,
                    emit = parts.emit, blocking = parts.blocking](UpdateChannel channel)
        -> asio::awaitable<zq::Result<std::optional<UpdateMetadata>, std::string>> {
        auto work = [&] {
            return do_check_for_update(*facility, *pending, channel, version, emit);
        };
        co_return co_await quick_panel::detail::run_blocking(*blocking, work);
    };
    inputs.download = [facility = parts.facility, pending = parts.pending, emit = parts.emit,
                       blocking = parts.blocking]() -> asio::awaitable<DownloadOutcome> {
        auto work = [&] {
            return do_download_update(*facility, *pending, [&](const DownloadEvent& event) {
                // A message that cannot be delivered is of no consequence to the download.
                (void)emit(UPDATE_PROGRESS_EVENT, download_event_json(event));
            });
        };
        co_return co_await quick_panel::detail::run_blocking(*blocking, work);
    };
    inputs.app_version = std::move(parts.app_version);
    inputs.record_check = std::move(parts.record_check);
    inputs.notify = std::move(parts.notify);
    inputs.install_kind = install_kind;
    return inputs;
}

asio::awaitable<IterationOutcome> run_scheduler_iteration(IterationInputs inputs) {
    auto settings = co_await inputs.fetch_settings();
    if (!settings) {
        log::warn(kScheduler, "failed to load settings; backing off",
                  {{"error", settings.error()}});
        co_return IterationOutcome::Failure;
    }
    const auto& general = settings->general;
    if (!general.auto_check_update) {
        log::debug(kScheduler, "auto_check_update disabled; idle");
        co_return IterationOutcome::Success;
    }
    const auto channel = resolve_update_channel(
        general.update_channel ? std::optional(channel_of(*general.update_channel)) : std::nullopt,
        inputs.app_version);

    auto checked = co_await inputs.check(channel);
    inputs.record_check(inputs.notify->now());

    auto& analytics = *inputs.notify->analytics;
    if (checked && *checked) {
        const std::string version = (*checked)->version;
        const bool shown = co_await notify_if_new_version(inputs.notify, version, channel,
                                                          inputs.install_kind, false);
        if (general.auto_download_update && allows_background_download(inputs.install_kind)) {
            auto outcome = co_await inputs.download();
            if (outcome.kind != DownloadOutcomeKind::Rejected) {
                analytics.capture(UpdateActionInvoked{ActionOutcome::Started,
                                                      ActionKind::DownloadBg, std::nullopt});
                analytics.capture(background_download_finished(outcome));
                if (outcome.kind == DownloadOutcomeKind::Completed && !shown)
                    co_await ready_fallback(*inputs.notify, channel);
            }
        }
    }

    zq::Result<bool, std::string> found_or_error =
        checked ? zq::Result<bool, std::string>(checked->has_value())
                : zq::Result<bool, std::string>(zq::fail(checked.error()));
    analytics.capture(check_performed(inputs.install_kind, CheckSource::Scheduled, found_or_error));
    co_return checked ? IterationOutcome::Success : IterationOutcome::Failure;
}

}  // namespace zq_shell::updater
