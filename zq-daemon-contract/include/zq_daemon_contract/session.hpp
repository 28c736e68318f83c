#pragma once
// The reply to POST "/auth/connect": a session token and the daemon's view of its lifetime.

#include <cstdint>
#include <string>
#include <zq_json/traits.hpp>

namespace zq_daemon_contract {

struct SessionTokenResponse {
    std::string session_token;
    std::int64_t expires_in_secs = 0;
    std::int64_t refresh_at_secs = 0;
    friend bool operator==(const SessionTokenResponse&, const SessionTokenResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(SessionTokenResponse, (), (session_token, expires_in_secs, refresh_at_secs))

}  // namespace zq_daemon_contract

template <>
struct zq_json::described<zq_daemon_contract::SessionTokenResponse> : zq_json::type_defaults {
    static constexpr std::string_view name = "SessionTokenResponse";
    static constexpr std::string_view module = "zq_daemon_contract::api::dto::auth";
    static constexpr Rename rename = Rename::CamelCase;
};
