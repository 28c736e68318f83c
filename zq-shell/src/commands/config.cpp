// Configuration bundles: the daemon writes, opens and stages them; the shell only asks the user
// where, and forwards the path and the passphrase. Neither the passphrase nor a path is logged.

#include "commands/config.hpp"

#include <zq_daemon_client/clipboard.hpp>
#include <zq_json/write.hpp>
#include <zq_webview/backend.hpp>
#include <zq_webview/dialog.hpp>

#include "commands/chosen_path.hpp"

namespace zq_shell::commands::config {
namespace {

namespace asio = boost::asio;
namespace contract = zq_daemon_contract;
namespace log = zq_observability::log;
using zq_daemon_client::DaemonClientError;
using zq_daemon_client::DaemonQueryClient;

constexpr std::string_view kTarget = "zq_shell::commands::config";
constexpr ErrorShape kCfg = ErrorShape::ConfigCommandError;

zq_webview::FileFilter bundle_filter() {
    return {"Morvessa config bundle", {"zqbundle"}};
}
constexpr const char* kDefaultBundleName = "morvessa-config.zqbundle";

ConfigCommandError internal(std::string message) {
    return {error::ConfigInternal{std::move(message)}};
}

// Only a reply with a non-success status is the daemon's own error; its code passes through as
// the daemon sent it, so the pages can branch on it.
ConfigCommandError from_client_error(const DaemonClientError& e) {
    if (e.kind == DaemonClientError::Kind::Status)
        return {error::ConfigDaemon{static_cast<std::uint16_t>(e.status), e.code, e.message}};
    return internal(e.display());
}

CommandOutcome failure(const ConfigCommandError& e) {
    return CommandOutcome::failure(zq_json::to_json(e));
}

// A fresh client per call, as each call may come long after the last (an export waits for the
// user first).
zq::Result<DaemonQueryClient, ConfigCommandError> fresh_client(CommandCall& call) {
    auto client = DaemonQueryClient::create(call.state<zq_daemon_client::DaemonConnectionState>());
    if (!client) return zq::fail(internal(client.error()));
    return std::move(*client);
}

// The dialog's answer; a hand-off that failed is `join_text` + the runtime's text.
asio::awaitable<zq::Result<std::optional<std::filesystem::path>, ConfigCommandError>> ask_user(
    CommandCall& call, zq_webview::DialogRequest request, std::string_view join_text) {
    using R = zq::Result<std::optional<std::filesystem::path>, ConfigCommandError>;
    zq_webview::DialogAnswer answer;
    std::string failure;
    try {
        answer = co_await zq_webview::show_dialog(call.app().backend(), std::move(request));
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown failure";
    }
    if (!failure.empty()) co_return R(zq::fail(internal(std::string(join_text) + failure)));
    if (!answer) co_return R(zq::fail(internal(answer.error())));
    if (!answer->has_value()) co_return R(std::optional<std::filesystem::path>{});
    auto path = local_path_from_dialog(**answer);
    if (!path)
        co_return R(zq::fail(internal("selected path is not a local file: " + path.error())));
    co_return R(std::optional(std::move(*path)));
}

asio::awaitable<CommandOutcome> pick_config_bundle_path(CommandCall& call) {
    zq_webview::DialogRequest request{zq_webview::DialogAction::OpenFile, {bundle_filter()}, ""};
    auto chosen = co_await ask_user(call, std::move(request), "open dialog task failed to join: ");
    if (!chosen) co_return failure(chosen.error());
    if (!chosen->has_value()) co_return CommandOutcome::success(nullptr);
    co_return CommandOutcome::success(boost::json::value(lossy_path_text(**chosen)));
}

asio::awaitable<CommandOutcome> preview_config_import(CommandCall& call) {
    auto client = fresh_client(call);
    if (!client) co_return failure(client.error());
    // Named, not braced in the call: GCC 12 destroys a temporary coroutine argument twice.
    contract::PreviewImportRequest request{call.arg<std::string>("password"),
                                           call.arg<std::string>("source_path")};
    auto reply = co_await zq_daemon_client::config::request_config_import_preview(
        *client, std::move(request));
    if (!reply) co_return failure(from_client_error(reply.error()));
    ConfigImportPreview preview{reply->app_version, reply->source_mode, reply->created_at_unix_ms,
                                reply->profile_id, reply->device_fingerprint};
    co_return CommandOutcome::success(zq_json::to_json(preview));
}

asio::awaitable<CommandOutcome> import_config_package(CommandCall& call) {
    auto client = fresh_client(call);
    if (!client) co_return failure(client.error());
    // The pages have shown the device-move confirmation before they call.
    contract::ImportConfigRequest request{call.arg<std::string>("password"),
                                          call.arg<std::string>("source_path"), true};
    auto reply =
        co_await zq_daemon_client::config::request_config_import(*client, std::move(request));
    if (!reply) co_return failure(from_client_error(reply.error()));
    log::info(call.span(), kTarget, "config import staged for next boot",
              {{"unlock_required_after_apply", reply->unlock_required_after_apply}});
    co_return CommandOutcome::success(zq_json::to_json(
        ImportConfigStageResult{reply->staged_ok, reply->unlock_required_after_apply}));
}

asio::awaitable<CommandOutcome> export_config_package(CommandCall& call) {
    zq_webview::DialogRequest request{
        zq_webview::DialogAction::SaveFile, {bundle_filter()}, kDefaultBundleName};
    auto chosen = co_await ask_user(call, std::move(request), "save dialog task failed to join: ");
    if (!chosen) co_return failure(chosen.error());
    if (!chosen->has_value()) co_return failure({error::ConfigCancelled{}});

    auto client = fresh_client(call);
    if (!client) co_return failure(client.error());
    contract::ExportConfigRequest body{lossy_path_text(**chosen)};
    auto reply = co_await zq_daemon_client::config::request_config_export(*client, std::move(body));
    if (!reply) co_return failure(from_client_error(reply.error()));
    log::info(call.span(), kTarget, "config export bundle written");
    // Where the daemon says it wrote the bundle, which may differ from the path chosen.
    co_return CommandOutcome::success(zq_json::to_json(ExportConfigResult{reply->path}));
}

ParamSpec connection_state_param() {
    return state<zq_daemon_client::DaemonConnectionState>("connectionState",
                                                          "DaemonConnectionState");
}

}  // namespace

CommandSpec export_config_package_command() {
    return command("export_config_package", " Writes a configuration bundle.",
                   {connection_state_param()}, returns<ExportConfigResult>(kCfg),
                   "command.config.export_config_package", export_config_package);
}
CommandSpec pick_config_bundle_path_command() {
    return command("pick_config_bundle_path",
                   " Asks the user for a bundle file; null when cancelled.", {},
                   returns<std::optional<std::string>>(kCfg),
                   "command.config.pick_config_bundle_path", pick_config_bundle_path);
}
CommandSpec preview_config_import_command() {
    return command(
        "preview_config_import", " Opens a bundle with its password and describes it.",
        {connection_state_param(), arg<std::string>("password"), arg<std::string>("source_path")},
        returns<ConfigImportPreview>(kCfg), "command.config.preview_config_import",
        preview_config_import);
}
CommandSpec import_config_package_command() {
    return command(
        "import_config_package", " Stages a bundle for import.",
        {connection_state_param(), arg<std::string>("password"), arg<std::string>("source_path")},
        returns<ImportConfigStageResult>(kCfg), "command.config.import_config_package",
        import_config_package);
}

}  // namespace zq_shell::commands::config
