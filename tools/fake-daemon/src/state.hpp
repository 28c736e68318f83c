#pragma once
// Everything the stand-in daemon knows: identity, issued sessions, each area's in-memory data,
// the scripts a test set up, and the requests it received. The server runs on one thread, so the
// state needs no lock.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "routes.hpp"

namespace fake_daemon {

// A test's instruction for one route: answer with this status/body, wait first, never answer,
// or close the connection without answering.
struct Script {
    std::optional<std::string> method;  // any method when absent
    std::string path;
    std::optional<unsigned> status;
    std::optional<std::string> body;
    std::string content_type = "application/json";
    std::uint64_t delay_ms = 0;
    bool hang = false;
    bool drop = false;
    // Send the head and part of the body, then close: a body that cannot be read.
    bool truncate = false;
    std::optional<std::int64_t> times;  // how many requests it applies to; forever when absent
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

class Persistence;

class State {
  public:
    State();

    std::string token;
    std::uint16_t port = 0;
    std::uint32_t pid = 0;
    std::string host = "127.0.0.1";

    std::string package_version = "1.0.0";
    std::string api_revision;
    std::string health_status = "ok";
    std::optional<std::string> degraded_reason;
    std::optional<std::string> residency = std::string("standalone");

    // An issued session token: when it ends, and when it was issued and last used, in the order
    // of a counter that every issue and use raises.
    struct IssuedSession {
        std::chrono::steady_clock::time_point ends;
        std::uint64_t issued = 0;
        std::uint64_t used = 0;  // 0: not used since it was issued
        unsigned open_websockets = 0;
    };
    // Issued session tokens. The lifetime reported by /auth/connect outlasts the shell's own cache
    // of a token (300 s, handed out while more than 30 s remain) plus the pages' refresh period
    // (240 s), so a token a page was given never ends before the page replaces it. An ended token
    // is forgotten and refused as an unknown one.
    std::map<std::string, IssuedSession, std::less<>> sessions;
    std::int64_t session_expires_in_secs = 900;
    std::int64_t session_refresh_at_secs = 600;

    // Per-area data, keyed by the area's name ("settings", "search.items", ...); each route file
    // seeds its own keys and tests may replace them through the control route. A node-based map:
    // a handler may hold one area while it adds another.
    std::map<std::string, json::value, std::less<>> data;

    std::vector<Script> scripts;
    std::vector<RecordedRequest> requests;

    // Where the state is kept across restarts; null in tests, which stay in memory.
    Persistence* store = nullptr;
    // The local daemon of a desktop (`make run`): it holds the user's real clipboard, so the
    // control routes answer only a bearer of the token in daemon.conn.
    bool local_daemon = false;
    // While settings.json is refused the settings are defaults the user never chose, so retention
    // is off until the user changes the policy in Settings during the run.
    bool retention_held = false;

    // Sends a text frame to every WebSocket client; returns how many got it. Set by the server.
    std::function<std::size_t(const std::string&)> push_ws;
    // Ends the process as SIGTERM would. Set by the server.
    std::function<void()> request_shutdown;
    // Answers every request a `hang` script holds with this status and closes its connection;
    // returns how many there were. Set by the server.
    std::function<std::size_t(unsigned)> release_held;
    // Checks a passphrase given by a session's request against the kept one (read when the check
    // starts) away from the server's loop, and calls back on the loop with whether it matches.
    // Set by the server.
    std::function<void(const std::string& session, std::string given, std::function<void(bool)>)>
        check_passphrase;
    // Runs `work` on the loop's thread, where the state lives; callable from any thread (the
    // X11 clipboard's threads hand their results back through it). Set by the server.
    std::function<void(std::function<void()>)> post_to_loop;

    std::string new_session_token();
    // The session token a request shows (header or query), known or not.
    static std::optional<std::string> session_token_of(const Request& request);
    // Whether the request carries a session token that has not ended, which counts as a use of
    // it; forgets ended ones.
    bool session_valid(const Request& request);
    // A WebSocket opened with `token` counts as a use of it for as long as it stays open.
    void websocket_opened(std::string_view token);
    void websocket_closed(std::string_view token);
    // Brings every issued session token `secs` closer to its end, as if that time had passed.
    void age_sessions(std::int64_t secs);
    // As the local daemon, which runs for as long as the desktop session, the lists kept for
    // tests to read (restores, analytics events, probes...) keep only their latest items.
    void trim_test_records();
    bool bearer_valid(const Request& request) const;

    // The first script matching the request, consuming one of its uses.
    std::optional<Script> take_script(std::string_view method, std::string_view path);

    json::value& area(std::string_view key) {
        auto it = data.find(key);
        return it != data.end() ? it->second
                                : data.emplace(std::string(key), nullptr).first->second;
    }

  private:
    // Raised by every issue and use of a session token: their order, for choosing which goes.
    std::uint64_t session_clock_ = 0;
};

std::string random_hex(std::size_t bytes);

// The encryption passphrase as it is kept: a salted scrypt hash,
// {"kdf": "scrypt", "n", "r", "p", "salt", "hash"} (hex). Never the passphrase itself.
json::value hash_passphrase(std::string_view passphrase);
// Whether `given` is the passphrase `kept` stands for: a hash as above, or a text a test seeded,
// compared in time that does not depend on where they differ.
bool passphrase_matches(const json::value& kept, std::string_view given);

}  // namespace fake_daemon
