#include "state.hpp"

#include <random>

#include "records.hpp"

namespace fake_daemon {

// The revision the shell of this build expects; tests override it to play an incompatible daemon.
constexpr const char* kDefaultApiRevision =
    "setup-pairing-http-routes-v2-event-wired-residency-restart-inbound-notice-summary-relay-"
    "credentials-diagnostic-capture-v1-profile-recovery-v3-custom-relays-v1-removal-notice-v1";

State::State() : api_revision(kDefaultApiRevision) {}

std::string random_hex(std::size_t bytes) {
    static const char* digits = "0123456789abcdef";
    std::random_device device;
    std::string out;
    out.reserve(bytes * 2);
    for (std::size_t i = 0; i < bytes; ++i) {
        auto byte = static_cast<unsigned>(device()) & 0xffu;
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xf]);
    }
    return out;
}

std::string State::new_session_token() {
    auto token = "s-" + random_hex(16);
    sessions.insert(token);
    note_secret(token);
    return token;
}

bool State::session_valid(const Request& request) const {
    if (auto header = request.header("authorization")) {
        constexpr std::string_view prefix = "Session ";
        if (header->starts_with(prefix)) return sessions.contains(header->substr(prefix.size()));
        return false;
    }
    // The pages send their session token as a query parameter, "Session " + token.
    if (auto auth = request.query_param("auth")) {
        std::string_view value = *auth;
        if (value.starts_with("Session ")) value.remove_prefix(8);
        return sessions.contains(std::string(value));
    }
    return false;
}

bool State::bearer_valid(const Request& request) const {
    auto header = request.header("authorization");
    if (!header || token.empty()) return false;
    // Compared in time that does not depend on where the first difference lies.
    const std::string expected = "Bearer " + token;
    if (header->size() != expected.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        difference |= static_cast<unsigned char>((*header)[i] ^ expected[i]);
    return difference == 0;
}

std::optional<Script> State::take_script(std::string_view method, std::string_view path) {
    for (auto it = scripts.begin(); it != scripts.end(); ++it) {
        if (it->path != path) continue;
        if (it->method && *it->method != method) continue;
        Script found = *it;
        if (it->times) {
            if (--*it->times <= 0) scripts.erase(it);
        }
        return found;
    }
    return std::nullopt;
}

}  // namespace fake_daemon
