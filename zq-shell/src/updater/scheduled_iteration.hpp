#pragma once
// One scheduled update check: read the user's update preferences, check the channel, let the
// notification gate decide about the window, download in the background where the user allows it
// and the installation can update itself, and report the check.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <zq/result.hpp>
#include <zq_daemon_client/http/query.hpp>
#include <zq_daemon_contract/settings.hpp>

#include "updater/check.hpp"
#include "updater/notify_gate.hpp"

namespace zq_shell::updater {

enum class IterationOutcome { Success, Failure };
std::string_view outcome_name(IterationOutcome outcome);  // "Success" or "Failure"

// Only these kinds fetch a package ahead of installing: the others cannot replace themselves.
bool allows_background_download(InstallKind kind);

UpdateChannel channel_of(zq_daemon_contract::UpdateChannel setting);

// Everything an iteration touches, as the scheduler hands it over.
struct IterationInputs {
    std::function<
        boost::asio::awaitable<zq::Result<zq_daemon_contract::SettingsDto, std::string>>()>
        fetch_settings;
    // `do_check_for_update` on the channel, run where blocking is allowed.
    std::function<boost::asio::awaitable<zq::Result<std::optional<UpdateMetadata>, std::string>>(
        UpdateChannel)>
        check;
    // `do_download_update`, likewise.
    std::function<boost::asio::awaitable<DownloadOutcome>()> download;
    std::string app_version;
    // Stores the time of a finished check into the shared `LastCheckAt`.
    std::function<void(std::uint64_t)> record_check;
    std::shared_ptr<NotifyContext> notify;
    InstallKind install_kind = InstallKind::Unknown;
};

// The real parts an iteration runs on.
struct IterationParts {
    zq_daemon_client::DaemonQueryClient settings_client;
    std::shared_ptr<const UpdaterFacility> facility;
    std::shared_ptr<PendingUpdate> pending;
    std::string app_version;
    EmitToAll emit;
    boost::asio::thread_pool* blocking = nullptr;
    std::function<void(std::uint64_t)> record_check;
    std::shared_ptr<NotifyContext> notify;
};
IterationInputs iteration_inputs(IterationParts parts, InstallKind install_kind);

boost::asio::awaitable<IterationOutcome> run_scheduler_iteration(IterationInputs inputs);

}  // namespace zq_shell::updater
