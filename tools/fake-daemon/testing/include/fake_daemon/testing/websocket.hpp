#pragma once
// The daemon's realtime stream at the socket level, for tests that read its frames themselves.

#include <cstdint>
#include <string>

namespace fake_daemon::testing {

// Connects to the daemon on loopback `port` and sends the WebSocket upgrade for "/ws" with `auth`
// (a session token) in the query. Returns the socket once the request is out, or -1 when the
// connection or the send failed; the caller reads the answer and closes the socket.
int open_websocket(std::uint16_t port, const std::string& auth);

}  // namespace fake_daemon::testing
