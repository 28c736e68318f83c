#pragma once
// The error of the daemon bootstrap, the readiness wait and the local restart.

#include <cstdint>
#include <string>

#include "zq_daemon_process/chained_error.hpp"

namespace zq_desktop::daemon_probe {

using zq_daemon_process::ChainedError;
using zq_daemon_process::ErrorKind;

struct DaemonStartError {
    enum class Kind {
        Client,
        Probe,
        IncompatibleDaemon,
        RefusedNewerDaemon,
        Spawn,
        StartupTimeout,
        ConnectionInfo,
    };

    Kind kind = Kind::Probe;
    ChainedError error;            // Client, Probe, Spawn, ConnectionInfo
    std::string details;           // IncompatibleDaemon
    std::string observed;          // RefusedNewerDaemon
    std::string expected;          // RefusedNewerDaemon
    std::uint64_t timeout_ms = 0;  // StartupTimeout

    static DaemonStartError client(ChainedError e) { return {Kind::Client, std::move(e)}; }
    static DaemonStartError probe(ChainedError e) { return {Kind::Probe, std::move(e)}; }
    static DaemonStartError incompatible(std::string details) {
        DaemonStartError e{Kind::IncompatibleDaemon};
        e.details = std::move(details);
        return e;
    }
    static DaemonStartError refused_newer(std::string observed, std::string expected) {
        DaemonStartError e{Kind::RefusedNewerDaemon};
        e.observed = std::move(observed);
        e.expected = std::move(expected);
        return e;
    }
    static DaemonStartError spawn(ChainedError e) { return {Kind::Spawn, std::move(e)}; }
    static DaemonStartError startup_timeout(std::uint64_t ms) {
        DaemonStartError e{Kind::StartupTimeout};
        e.timeout_ms = ms;
        return e;
    }
    static DaemonStartError connection_info(ChainedError e) {
        return {Kind::ConnectionInfo, std::move(e)};
    }

    // The variant's fixed prefix and the carried error's outermost message.
    std::string display() const;
    // The variant's name and its fields, with the carried error's whole chain.
    std::string debug() const;
};

}  // namespace zq_desktop::daemon_probe
