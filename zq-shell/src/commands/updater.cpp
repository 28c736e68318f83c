#include "commands/updater.hpp"

#include <zq_json/values.hpp>

#include "runtime.hpp"

// The bodies are the updater's to fill; it also adds its shared states (`pending`: PendingUpdate,
// `runtime`: ShellAppRuntime, `connectionState`: DaemonConnectionState) where each command takes
// them. `dev_open_updater_window` keeps its release-build refusal whatever the updater does.
namespace zq_shell::commands::updater {
namespace {

boost::asio::awaitable<CommandOutcome> check_for_update(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> download_update(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> cancel_download(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> get_download_progress(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> install_update(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> get_install_kind(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> dev_open_updater_window(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> open_updater_window(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> skip_version(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> get_auto_download_update(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> set_auto_download_update(CommandCall& call) {
    return not_available(call);
}

constexpr ErrorShape kText = ErrorShape::Text;

// `pending` (PendingUpdate) goes in front of this one once the updater registers it.
ParamSpec runtime_param() {
    return state<ShellAppRuntime>("runtime", "ShellAppRuntime");
}

}  // namespace

CommandSpec check_for_update_command() {
    return command("check_for_update",
                   " Checks the release channel (the configured one when null) for an update.",
                   {arg<std::optional<std::string>>("channel"), runtime_param()},
                   returns<std::optional<UpdateMetadata>>(kText),
                   "command.updater.check_for_update", check_for_update);
}
CommandSpec download_update_command() {
    return command("download_update", " Downloads the pending update in the background.",
                   {runtime_param()}, returns<void>(kText), "command.updater.download_update",
                   download_update);
}
CommandSpec cancel_download_command() {
    return command("cancel_download", " Cancels a running download.", {}, returns<void>(kText),
                   "command.updater.cancel_download", cancel_download);
}
CommandSpec get_download_progress_command() {
    return command("get_download_progress", " Where the update download stands.", {},
                   returns<DownloadProgressSnapshot>(kText), "", get_download_progress);
}
CommandSpec install_update_command() {
    return command("install_update",
                   " Installs the downloaded update, reporting progress on the channel.",
                   {arg<zq_json::Channel<DownloadEvent>>("on_event")}, returns<void>(kText),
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
    return command("get_auto_download_update", " Whether updates download by themselves.", {},
                   returns<bool>(kText), "", get_auto_download_update);
}
CommandSpec set_auto_download_update_command() {
    return command("set_auto_download_update", " Lets updates download by themselves, or not.",
                   {arg<bool>("enabled")}, returns<void>(kText), "", set_auto_download_update);
}

}  // namespace zq_shell::commands::updater
