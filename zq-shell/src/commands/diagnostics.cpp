// export_startup_logs: the daemon's start-up status if it can give one, a place chosen by the
// user, and the archive of the shell's log folder written there.

#include "commands/diagnostics.hpp"

#include <ctime>
#include <zq_daemon_contract/startup_status.hpp>
#include <zq_desktop/daemon_probe/probe_client.hpp>
#include <zq_desktop/startup/progress.hpp>
#include <zq_observability/diagnostic_archive.hpp>
#include <zq_platform/app_dirs.hpp>
#include <zq_webview/backend.hpp>
#include <zq_webview/dialog.hpp>

#include "commands/blocking_work.hpp"
#include "commands/chosen_path.hpp"
#include "runtime.hpp"

namespace zq_shell::commands::diagnostics {
namespace {

namespace asio = boost::asio;
namespace fs = std::filesystem;
namespace json = boost::json;
namespace log = zq_observability::log;
namespace archive = zq_observability::diagnostics;
using Span = zq_observability::Span;

constexpr std::string_view kTarget = "zq_shell::commands::diagnostics";

void status_left_out(const Span& span, std::string_view kind, bool retryable) {
    log::warn(span, kTarget, "startup status could not be included in diagnostics",
              {{"error_kind", kind}, {"retryable", retryable}});
}

// No start-up record, a daemon that is gone, or one that refuses the connection: simply no status.
// A daemon that takes the request and never answers is worth a warning: it is hung, not absent.
asio::awaitable<std::optional<json::value>> startup_status(const Span& span) {
    auto client = zq_desktop::daemon_probe::build_probe_http_client();
    if (!client) {
        status_left_out(span, "startup_status_client_failed", true);
        co_return std::nullopt;
    }
    auto status =
        co_await zq_desktop::startup::progress::fetch_daemon_startup_status_or_timeout(**client);
    if (!status) {
        status_left_out(span, "startup_status_unavailable", true);
        co_return std::nullopt;
    }
    if (!status->has_value()) co_return std::nullopt;
    try {
        co_return zq_daemon_contract::startup::write_daemon_startup_status(*status);
    } catch (const std::exception&) {
        status_left_out(span, "startup_status_serialize_failed", false);
        co_return std::nullopt;
    }
}

// The chosen path as text, none when cancelled, or the failure's text.
asio::awaitable<zq::Result<std::optional<std::string>, std::string>> save_archive(
    CommandCall& call, fs::path log_dir, std::optional<json::value> status) {
    using R = zq::Result<std::optional<std::string>, std::string>;
    // The settings promise the archive "in Downloads": the dialog starts there.
    zq_webview::DialogRequest request{zq_webview::DialogAction::SaveFile,
                                      {{"ZIP archive", {"zip"}}},
                                      default_archive_name(std::chrono::system_clock::now()),
                                      zq_platform::download_folder().string()};
    zq_webview::DialogAnswer answer;
    std::string failure;
    try {
        answer = co_await zq_webview::show_dialog(call.app().backend(), std::move(request));
    } catch (const std::exception& e) {
        failure = e.what();
    } catch (...) {
        failure = "the dialog task ended abnormally";
    }
    if (!failure.empty()) co_return R(zq::fail(std::move(failure)));
    if (!answer) co_return R(zq::fail(std::move(answer).error()));
    if (!answer->has_value()) {
        log::info(call.span(), kTarget, "startup log export cancelled");
        co_return R(std::optional<std::string>{});
    }
    auto destination = local_path_from_dialog(**answer);
    if (!destination) co_return R(zq::fail(std::move(destination).error()));

    archive::DiagnosticArchiveOptions options;
    options.startup_status = std::move(status);
    options.offline = true;
    auto written = co_await on_blocking_thread(call, [&] {
        return archive::build_diagnostic_archive(log_dir, *destination, std::move(options));
    });
    // Only the outermost text: "save log archive", not the system's reason behind it.
    if (!written) co_return R(zq::fail(written.error().message));
    log::info(call.span(), kTarget, "startup logs exported");
    co_return R(std::optional(lossy_path_text(*destination)));
}

asio::awaitable<CommandOutcome> export_startup_logs(CommandCall& call) {
    auto log_dir = call.state<ShellAppRuntime>()->log_dir();
    auto status = co_await startup_status(call.span());
    auto saved = co_await save_archive(call, std::move(log_dir), std::move(status));
    if (!saved) {
        log::error(call.span(), kTarget, "startup log export failed",
                   {{"error_kind", "startup_log_export_failed"},
                    {"error", "Could not create startup log archive"},
                    {"retryable", true}});
        co_return CommandOutcome::failure(
            error::command_error_to_json(error::internal_command_error(saved.error())));
    }
    if (!saved->has_value()) co_return CommandOutcome::success(nullptr);
    co_return CommandOutcome::success(json::value(**saved));
}

}  // namespace

std::string default_archive_name(std::chrono::system_clock::time_point now) {
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char stamp[32];
    // strftime answers 0 when the stamp does not fit (a year far beyond any clock); the name then
    // goes without it rather than with whatever the buffer held.
    const std::size_t length = std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    return "morvessa-logs-" + std::string(stamp, length) + ".zip";
}

CommandSpec export_startup_logs_command() {
    return command("export_startup_logs",
                   " Saves a diagnostic log archive; null when the user cancels.",
                   {state<ShellAppRuntime>("runtime", "ShellAppRuntime")},
                   returns<std::optional<std::string>>(ErrorShape::CommandError),
                   "command.diagnostics.export_startup_logs", export_startup_logs);
}

}  // namespace zq_shell::commands::diagnostics
