#pragma once
// Where the updater hands what it learns to its neighbours: update events for the analytics sink
// (which forwards them to the daemon) and newly found versions for the notification gate. Set-up
// registers one `UpdaterHooks`; an empty hook means that neighbour is not there, and the updater
// carries on without it.

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <string>

#include "updater/analytics.hpp"
#include "updater/install_kind.hpp"
#include "updater/pending.hpp"

namespace zq_shell::updater {

struct UpdaterHooks {
    // Fire and forget: never blocks, never fails towards the caller.
    std::function<void(AnalyticsEvent)> capture;
    // The notification gate: whether the updater window was shown for this version.
    std::function<boost::asio::awaitable<bool>(std::string version, UpdateChannel channel,
                                               InstallKind kind, bool manual)>
        notify_if_new_version;
};

}  // namespace zq_shell::updater
