#include "zq_desktop/daemon_probe/start_error.hpp"

#include <gtest/gtest.h>

namespace {

using zq_desktop::daemon_probe::ChainedError;
using zq_desktop::daemon_probe::DaemonStartError;

TEST(DaemonStartErrorTest, DisplayShowsTheOutermostMessageAndDebugTheChain) {
    const ChainedError chained =
        ChainedError::wrap("failed to build daemon probe client", ChainedError("no TLS backend"));
    struct Case {
        DaemonStartError error;
        std::string display;
        std::string debug;
    };
    const Case cases[] = {
        {DaemonStartError::client(chained),
         "failed to initialize daemon HTTP probe client: failed to build daemon probe client",
         "Client(\"failed to build daemon probe client: no TLS backend\")"},
        {DaemonStartError::probe(ChainedError("x")), "failed to probe daemon health: x",
         "Probe(\"x\")"},
        {DaemonStartError::incompatible("old"), "incompatible daemon is already running: old",
         "IncompatibleDaemon { details: \"old\" }"},
        {DaemonStartError::refused_newer("1.2.0", "1.0.0"),
         "refusing to downgrade: running daemon 1.2.0 is newer than this client 1.0.0 \xE2\x80\x94 "
         "restart to converge, or re-upgrade the client",
         R"(RefusedNewerDaemon { observed: "1.2.0", expected: "1.0.0" })"},
        {DaemonStartError::spawn(ChainedError("detached daemon spawn failed")),
         "failed to spawn morvessa-daemon: detached daemon spawn failed",
         "Spawn(\"detached daemon spawn failed\")"},
        {DaemonStartError::startup_timeout(45000), "daemon startup timed out after 45000ms",
         "StartupTimeout { timeout_ms: 45000 }"},
        {DaemonStartError::connection_info(ChainedError("missing")),
         "failed to load daemon connection info: missing", "ConnectionInfo(\"missing\")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.display(), c.display);
        EXPECT_EQ(c.error.debug(), c.debug);
    }
}

}  // namespace
