#include "commands/updater.hpp"

#include <zq_daemon_client/connection.hpp>
#include <zq_daemon_client/http/settings.hpp>
#include <zq_json/values.hpp>
#include <zq_json/write.hpp>
#include <zq_webview/channel.hpp>
#include <zq_webview/main_thread.hpp>

#include "commands/blocking_work.hpp"
#include "runtime.hpp"
#include "update_scheduler/window.hpp"
#include "updater/app_side.hpp"
#include "updater/notify_gate.hpp"

namespace zq_shell::commands::updater {
namespace {

namespace zu = zq_shell::updater;
namespace us = zq_shell::update_scheduler;
using zq_daemon_client::DaemonConnectionState;

CommandOutcome text_error(std::string text) {
    return CommandOutcome::failure(boost::json::string(text));
}

boost::asio::awaitable<CommandOutcome> check_for_update(CommandCall& call) {
    auto& app = call.app();
    auto pending = call.state<zu::PendingUpdate>();
    const auto version = zu::app_version(app);
    zu::UpdateChannel channel;
    if (auto argument = call.arg<std::optional<std::string>>("channel")) {
        channel = zu::channel_from_argument(*argument);
    } else {
        auto chosen = co_await zu::channel_from_daemon_settings(app, version, true);
        if (!chosen)
            co_return text_error("failed to build daemon settings client: " + chosen.error());
        channel = *chosen;
    }
    auto facility = zu::facility_of(app);
    zq::Result<std::optional<UpdateMetadata>, std::string> result = zq::fail(std::string());
    InstallKind kind = InstallKind::Unknown;
    co_await on_blocking_thread(call, [&] {
        result =
            zu::do_check_for_update(*facility, *pending, channel, version, zu::emit_to_all(app));
        zu::record_check_time(app);
        kind = facility->install_kind();
    });
    zu::capture(app, zu::check_performed(kind, zu::CheckSource::Manual, zu::found_release(result)));
    if (!result) co_return text_error(result.error());
    co_return CommandOutcome::success(*result ? zq_json::to_json(**result)
                                              : boost::json::value(nullptr));
}

boost::asio::awaitable<CommandOutcome> download_update(CommandCall& call) {
    auto& app = call.app();
    auto pending = call.state<zu::PendingUpdate>();
    auto facility = zu::facility_of(app);
    zu::DownloadOutcome outcome;
    co_await on_blocking_thread(call, [&] {
        outcome = zu::do_download_update(*facility, *pending, [&app](const DownloadEvent& event) {
            zu::emit_update_progress(app, event);
        });
    });
    using Kind = zu::DownloadOutcomeKind;
    if (outcome.kind == Kind::Rejected) co_return text_error(outcome.message);
    zu::capture(app, zu::UpdateActionInvoked{zu::ActionOutcome::Started, zu::ActionKind::DownloadBg,
                                             std::nullopt});
    zu::capture(app, zu::background_download_finished(outcome));
    if (outcome.kind == Kind::Completed) co_return CommandOutcome::success(nullptr);
    co_return text_error(outcome.message);
}

boost::asio::awaitable<CommandOutcome> cancel_download(CommandCall& call) {
    auto cancelled = zu::cancel_download(*call.state<zu::PendingUpdate>());
    if (!cancelled) co_return text_error(cancelled.error());
    co_return CommandOutcome::success(nullptr);
}

boost::asio::awaitable<CommandOutcome> get_download_progress(CommandCall& call) {
    auto lock = zu::lock_pending_state(*call.state<zu::PendingUpdate>());
    if (!lock) co_return text_error(lock.error());
    co_return CommandOutcome::success(
        zq_json::to_json(zu::snapshot_of(**lock, zu::app_version(call.app()))));
}

boost::asio::awaitable<CommandOutcome> install_update(CommandCall& call) {
    auto& app = call.app();
    auto reference = call.arg<zq_json::Channel<DownloadEvent>>("on_event").reference;
    auto id = zq_webview::parse_channel_reference(reference);
    if (!id) co_return text_error(id.error());  // checked before the body; kept for safety
    zq_webview::ChannelSender channel(app, call.invocation().window_label, *id);

    auto facility = std::make_shared<zu::UpdaterFacility>(*zu::facility_of(app));
    if (!facility->restart)
        facility->restart = [&app] {
            return zq_webview::run_on_main(app.backend(), [&app] { return app.restart_now(); });
        };
    zu::InstallRun run;
    run.facility = facility.get();
    run.pending = call.state<zu::PendingUpdate>().get();
    co_await on_blocking_thread(call, [&] { run.kind = facility->install_kind(); });
    auto stop = call.state<zu::DaemonStopOps>();
    run.stop = stop ? *stop : zu::system_daemon_stop_ops();
    run.send = [channel](const DownloadEvent& event) {
        channel.send(zu::download_event_json(event));
    };
    run.broadcast = [&app](const DownloadEvent& event) { zu::emit_update_progress(app, event); };
    run.blocking = zu::blocking_runner(app);
    auto failed = co_await zu::do_install_update(std::move(run));
    if (failed) co_return text_error(*failed);
    // The new version runs and this process is ending; the page goes with it.
    co_return CommandOutcome::success(nullptr);
}

boost::asio::awaitable<CommandOutcome> get_install_kind(CommandCall& call) {
    auto facility = zu::facility_of(call.app());
    std::optional<InstallKind> kind;
    std::string failure;
    co_await on_blocking_thread(call, [&] {
        try {
            kind = facility->install_kind();
        } catch (const std::exception& e) {
            failure = e.what();
        }
    });
    if (!kind) co_return text_error("install kind detection task panicked: " + failure);
    co_return CommandOutcome::success(zq_json::to_json(*kind));
}

boost::asio::awaitable<CommandOutcome> dev_open_updater_window(CommandCall&) {
    co_return text_error("dev_open_updater_window is only available in debug builds");
}

boost::asio::awaitable<CommandOutcome> open_updater_window(CommandCall& call) {
    auto opened = co_await us::open_or_focus_updater_window(call.app());
    if (!opened) co_return text_error("failed to open updater window: " + opened.error());
    co_return CommandOutcome::success(nullptr);
}

boost::asio::awaitable<CommandOutcome> skip_version(CommandCall& call) {
    auto& app = call.app();
    auto version = call.arg<std::string>("version");
    auto channel = co_await zu::channel_from_daemon_settings(app, zu::app_version(app), false);
    if (!channel)
        co_return text_error("failed to build daemon settings client: " + channel.error());
    auto notify = app.state<zu::NotifyContext>();
    if (!notify) co_return text_error("notify context is not initialized");
    std::string failure;
    co_await on_blocking_thread(call, [&] {
        // The gate reads the same store, so a skip holds from the next check on.
        auto saved = notify->skipped.set_and_save(zu::channel_name(*channel), std::move(version));
        if (!saved) failure = saved.error();
    });
    if (!failure.empty()) co_return text_error("failed to persist skipped version: " + failure);
    co_return CommandOutcome::success(nullptr);
}

boost::asio::awaitable<CommandOutcome> get_auto_download_update(CommandCall& call) {
    auto client = zq_daemon_client::DaemonQueryClient::create(call.state<DaemonConnectionState>());
    if (!client) co_return text_error("failed to build daemon settings client: " + client.error());
    auto settings = co_await zq_daemon_client::http::fetch_daemon_settings(*client);
    if (!settings) co_return text_error("failed to load settings: " + settings.error().display());
    co_return CommandOutcome::success(settings->general.auto_download_update);
}

boost::asio::awaitable<CommandOutcome> set_auto_download_update(CommandCall& call) {
    const bool enabled = call.arg<bool>("enabled");
    auto client = zq_daemon_client::DaemonQueryClient::create(call.state<DaemonConnectionState>());
    if (!client) co_return text_error("failed to build daemon settings client: " + client.error());
    zq_daemon_contract::SettingsPatchDto patch;
    patch.general.emplace().auto_download_update = enabled;
    auto saved = co_await zq_daemon_client::http::update_daemon_settings(*client, std::move(patch));
    if (!saved) co_return text_error("failed to save settings: " + saved.error().display());
    co_return CommandOutcome::success(nullptr);
}

constexpr ErrorShape kText = ErrorShape::Text;

ParamSpec runtime_param() {
    return state<ShellAppRuntime>("runtime", "ShellAppRuntime");
}
ParamSpec pending_param() {
    return state<zu::PendingUpdate>("pending", "PendingUpdate");
}
ParamSpec connection_param() {
    return state<DaemonConnectionState>("connectionState", "DaemonConnectionState");
}

}  // namespace

CommandSpec check_for_update_command() {
    return command("check_for_update",
                   " Checks the release channel (the configured one when null) for an update.",
                   {arg<std::optional<std::string>>("channel"), pending_param(), runtime_param()},
                   returns<std::optional<UpdateMetadata>>(kText),
                   "command.updater.check_for_update", check_for_update);
}
CommandSpec download_update_command() {
    return command("download_update", " Downloads the pending update in the background.",
                   {pending_param(), runtime_param()}, returns<void>(kText),
                   "command.updater.download_update", download_update);
}
CommandSpec cancel_download_command() {
    return command("cancel_download", " Cancels a running download.", {pending_param()},
                   returns<void>(kText), "command.updater.cancel_download", cancel_download);
}
CommandSpec get_download_progress_command() {
    return command("get_download_progress", " Where the update download stands.", {pending_param()},
                   returns<DownloadProgressSnapshot>(kText), "", get_download_progress);
}
CommandSpec install_update_command() {
    return command("install_update",
                   " Installs the downloaded update, reporting progress on the channel.",
                   {channel_arg<DownloadEvent>("on_event"), pending_param()}, returns<void>(kText),
                   "command.updater.install_update", install_update);
}
CommandSpec get_install_kind_command() {
    return command("get_install_kind", " How this copy of the shell was installed.", {},
                   returns<InstallKind>(kText), "", get_install_kind);
}
CommandSpec dev_open_updater_window_command() {
    return command("dev_open_updater_window", " Opens the updater window in a development build.",
                   {}, returns<void>(kText), "", dev_open_updater_window);
}
CommandSpec open_updater_window_command() {
    return command("open_updater_window", " Opens the updater window, or brings it to the front.",
                   {}, returns<void>(kText), "", open_updater_window);
}
CommandSpec skip_version_command() {
    return command("skip_version", " Skips a version on the current channel.",
                   {arg<std::string>("version")}, returns<void>(kText), "", skip_version);
}
CommandSpec get_auto_download_update_command() {
    return command("get_auto_download_update", " Whether updates download by themselves.",
                   {connection_param()}, returns<bool>(kText), "", get_auto_download_update);
}
CommandSpec set_auto_download_update_command() {
    return command("set_auto_download_update", " Lets updates download by themselves, or not.",
                   {arg<bool>("enabled"), connection_param()}, returns<void>(kText), "",
                   set_auto_download_update);
}

}  // namespace zq_shell::commands::updater
