#include "state.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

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

namespace {

// More tokens than any number of windows refreshing for a lifetime ever hold at once. Past it the
// least recently used one goes, so a caller asking in a loop cannot grow the set and cannot push
// out a token that is in use: a token with an open WebSocket counts as used now, and one not used
// since it was issued ranks below every used one (the oldest issued first), which leaves a caller
// that only asks for tokens pushing out its own.
constexpr std::size_t kMaxSessions = 4096;
constexpr std::size_t kMaxTestRecords = 100;

}  // namespace

std::string State::new_session_token() {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(sessions, [&](const auto& entry) { return entry.second.ends <= now; });
    while (sessions.size() >= kMaxSessions) {
        auto rank = [](const auto& entry) {
            const IssuedSession& session = entry.second;
            return std::tuple(session.open_websockets > 0, session.used != 0,
                              session.used != 0 ? session.used : session.issued);
        };
        sessions.erase(std::ranges::min_element(sessions, {}, rank));
    }
    auto token = "s-" + random_hex(16);
    sessions.emplace(token, IssuedSession{.ends = now + std::chrono::seconds(std::max<std::int64_t>(
                                                            session_expires_in_secs, 0)),
                                          .issued = ++session_clock_});
    note_secret(token);
    return token;
}

std::optional<std::string> State::session_token_of(const Request& request) {
    if (auto given = request.header("authorization")) {
        constexpr std::string_view prefix = "Session ";
        if (!given->starts_with(prefix)) return std::nullopt;
        return given->substr(prefix.size());
    }
    if (auto given = request.query_param("auth")) {
        // The pages send their session token as a query parameter, "Session " + token.
        constexpr std::string_view prefix = "Session ";
        if (given->starts_with(prefix)) return given->substr(prefix.size());
        return given;
    }
    return std::nullopt;
}

bool State::session_valid(const Request& request) {
    auto token = session_token_of(request);
    if (!token) return false;
    auto found = sessions.find(*token);
    if (found == sessions.end()) return false;
    if (found->second.ends <= std::chrono::steady_clock::now()) {
        sessions.erase(found);
        return false;
    }
    found->second.used = ++session_clock_;
    return true;
}

void State::websocket_opened(std::string_view token) {
    if (auto found = sessions.find(token); found != sessions.end()) {
        ++found->second.open_websockets;
        found->second.used = ++session_clock_;
    }
}

void State::websocket_closed(std::string_view token) {
    auto found = sessions.find(token);
    if (found == sessions.end()) return;
    if (found->second.open_websockets > 0) --found->second.open_websockets;
    // Used until this moment.
    found->second.used = ++session_clock_;
}

void State::age_sessions(std::int64_t secs) {
    for (auto& [token, session] : sessions) session.ends -= std::chrono::seconds(secs);
}

void State::trim_test_records() {
    for (const char* key : {"clipboard.restored", "clipboard.resent", "analytics.events",
                            "deviceGroups.choices", "settings.relayProbes"}) {
        auto found = data.find(std::string_view(key));
        if (found == data.end()) continue;
        auto* list = found->second.if_array();
        if (!list || list->size() <= kMaxTestRecords) continue;
        list->erase(list->begin(),
                    list->begin() + static_cast<std::ptrdiff_t>(list->size() - kMaxTestRecords));
    }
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

namespace fake_daemon {

namespace {

// 16 MiB of memory and some tens of milliseconds per derivation: slow for whoever tries guesses
// against a copied state.json, quick enough for an unlock.
constexpr std::uint64_t kScryptN = 16384;
constexpr std::uint64_t kScryptR = 8;
constexpr std::uint64_t kScryptP = 1;
constexpr std::size_t kHashBytes = 32;

std::optional<std::vector<unsigned char>> from_hex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<unsigned char> out;
    out.reserve(hex.size() / 2);
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        int high = digit(hex[i]);
        int low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return out;
}

std::string to_hex(const std::vector<unsigned char>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xf]);
    }
    return out;
}

std::optional<std::vector<unsigned char>> scrypt(std::string_view passphrase,
                                                 const std::vector<unsigned char>& salt,
                                                 std::uint64_t n, std::uint64_t r, std::uint64_t p,
                                                 std::size_t length) {
    std::vector<unsigned char> out(length);
    if (EVP_PBE_scrypt(passphrase.data(), passphrase.size(), salt.data(), salt.size(), n, r, p, 0,
                       out.data(), out.size()) != 1)
        return std::nullopt;
    return out;
}

}  // namespace

json::value hash_passphrase(std::string_view passphrase) {
    auto salt = *from_hex(random_hex(16));
    auto hash = scrypt(passphrase, salt, kScryptN, kScryptR, kScryptP, kHashBytes);
    if (!hash) throw std::runtime_error("cannot hash the passphrase");
    return json::object{{"kdf", "scrypt"}, {"n", kScryptN},        {"r", kScryptR},
                        {"p", kScryptP},   {"salt", to_hex(salt)}, {"hash", to_hex(*hash)}};
}

bool passphrase_matches(const json::value& kept, std::string_view given) {
    if (const auto* text = kept.if_string()) {
        if (text->size() != given.size()) return false;
        return CRYPTO_memcmp(text->data(), given.data(), given.size()) == 0;
    }
    const auto* object = kept.if_object();
    if (!object) return false;
    auto number = [&](const char* key) -> std::uint64_t {
        const auto* v = object->if_contains(key);
        if (!v) return 0;
        if (v->is_uint64()) return v->as_uint64();
        return v->is_int64() && v->as_int64() > 0 ? static_cast<std::uint64_t>(v->as_int64()) : 0;
    };
    auto hex = [&](const char* key) -> std::optional<std::vector<unsigned char>> {
        const auto* v = object->if_contains(key);
        if (!v || !v->is_string()) return std::nullopt;
        return from_hex(v->as_string());
    };
    const auto* kdf = object->if_contains("kdf");
    auto salt = hex("salt");
    auto expected = hex("hash");
    if (!kdf || *kdf != "scrypt" || !salt || !expected || expected->empty()) return false;
    auto derived = scrypt(given, *salt, number("n"), number("r"), number("p"), expected->size());
    return derived && CRYPTO_memcmp(derived->data(), expected->data(), expected->size()) == 0;
}

}  // namespace fake_daemon
