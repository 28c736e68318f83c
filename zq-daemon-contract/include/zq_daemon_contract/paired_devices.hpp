#pragma once
// GET "/paired-devices" members, and the invitation a device offers (read inside the setup state).

#include <cstdint>
#include <optional>
#include <string>
#include <zq_json/traits.hpp>

#include "zq_daemon_contract/detail/described.hpp"

namespace zq_daemon_contract {

struct SpaceMemberDto {
    std::string peer_id;
    std::string device_name;
    std::string pairing_state;  // the daemon's wording, passed through
    std::optional<std::int64_t> last_seen_at_ms;
    bool connected = false;
    std::string channel;  // "direct", "relay", "offline", "unknown" or a newer word
    std::optional<std::string> connection_address;
    friend bool operator==(const SpaceMemberDto&, const SpaceMemberDto&) = default;
};
BOOST_DESCRIBE_STRUCT(SpaceMemberDto, (),
                      (peer_id, device_name, pairing_state, last_seen_at_ms, connected, channel,
                       connection_address))

struct CurrentInvitation {
    std::string code;
    std::int64_t expires_at_ms = 0;
    friend bool operator==(const CurrentInvitation&, const CurrentInvitation&) = default;
};
BOOST_DESCRIBE_STRUCT(CurrentInvitation, (), (code, expires_at_ms))

}  // namespace zq_daemon_contract

ZQ_CONTRACT_RECORD(SpaceMemberDto, "zq_daemon_contract::api::dto::paired_devices")
ZQ_CONTRACT_RECORD(CurrentInvitation, "zq_daemon_contract::api::dto::paired_devices")
