#pragma once
// Where the updater hands what it learns to its neighbours: update events for the analytics sink
// (which forwards them to the daemon) and newly found versions for the notification gate. Set-up
// registers one `UpdaterHooks`; an empty hook means that neighbour is not there, and the updater
// carries on without it.

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "updater/install_kind.hpp"
#include "updater/pending.hpp"

namespace zq_shell::updater {

// "update_check_performed": source "manual", "scheduled", …; outcome "available", "up_to_date"
// or "failed" (then with the failure kind of classify_update_failure).
struct CheckPerformed {
    InstallKind install_kind = InstallKind::Unknown;
    std::optional<std::string> failure_kind;
    std::string source;
    std::string outcome;
};
// "update_action_invoked": action "download_bg" or "install"; outcome "started", "succeeded",
// "failed" or "cancelled".
struct ActionInvoked {
    std::string outcome;
    std::string action;
    std::optional<std::string> error_kind;
};
using UpdateReport = std::variant<CheckPerformed, ActionInvoked>;

struct UpdaterHooks {
    // Fire and forget: never blocks, never fails towards the caller.
    std::function<void(UpdateReport)> capture;
    // The notification gate: whether the updater window was shown for this version.
    std::function<boost::asio::awaitable<bool>(std::string version, UpdateChannel channel,
                                               InstallKind kind, bool manual)>
        notify_if_new_version;
};

// The outcome of a finished check, as every reporter words it.
CheckPerformed check_performed(
    InstallKind kind, std::string source,
    const zq::Result<std::optional<commands::updater::UpdateMetadata>, std::string>& result);

}  // namespace zq_shell::updater
