#include "zq_desktop/daemon_probe/start_error.hpp"

namespace zq_desktop::daemon_probe {

std::string DaemonStartError::display() const {
    switch (kind) {
        case Kind::Client:
            return "failed to initialize daemon HTTP probe client: " + error.message();
        case Kind::Probe:
            return "failed to probe daemon health: " + error.message();
        case Kind::IncompatibleDaemon:
            return "incompatible daemon is already running: " + details;
        case Kind::RefusedNewerDaemon:
            return "refusing to downgrade: running daemon " + observed +
                   " is newer than this client " + expected +
                   " \xE2\x80\x94 restart to converge, or re-upgrade the client";
        case Kind::Spawn:
            return "failed to spawn morvessa-daemon: " + error.message();
        case Kind::StartupTimeout:
            return "daemon startup timed out after " + std::to_string(timeout_ms) + "ms";
        case Kind::ConnectionInfo:
            return "failed to load daemon connection info: " + error.message();
    }
    return {};
}

std::string DaemonStartError::debug() const {
    auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
    switch (kind) {
        case Kind::Client:
            return "Client(" + quoted(error.chain()) + ")";
        case Kind::Probe:
            return "Probe(" + quoted(error.chain()) + ")";
        case Kind::IncompatibleDaemon:
            return "IncompatibleDaemon { details: " + quoted(details) + " }";
        case Kind::RefusedNewerDaemon:
            return "RefusedNewerDaemon { observed: " + quoted(observed) +
                   ", expected: " + quoted(expected) + " }";
        case Kind::Spawn:
            return "Spawn(" + quoted(error.chain()) + ")";
        case Kind::StartupTimeout:
            return "StartupTimeout { timeout_ms: " + std::to_string(timeout_ms) + " }";
        case Kind::ConnectionInfo:
            return "ConnectionInfo(" + quoted(error.chain()) + ")";
    }
    return {};
}

}  // namespace zq_desktop::daemon_probe
