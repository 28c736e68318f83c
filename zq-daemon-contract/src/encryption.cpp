#include "zq_daemon_contract/encryption.hpp"

#include <zq_json/read.hpp>
#include <zq_json/write.hpp>

namespace zq_daemon_contract::api::dto::encryption {

zq::Result<ProfileRecoveryStateDto, std::string> profile_recovery_state_from_name(
    std::string_view name) {
    return zq_json::enum_from_string<ProfileRecoveryStateDto>(name);
}

std::string_view diagnostic_name(ProfileRecoveryStateDto state) {
    std::string_view out;
    boost::mp11::mp_for_each<boost::describe::describe_enumerators<ProfileRecoveryStateDto>>(
        [&](auto d) {
            if (d.value == state) out = d.name;
        });
    return out;
}

zq::Result<ProfileRecoveryResponse, std::string> read_profile_recovery(
    const boost::json::value& data) {
    return zq_json::from_json<ProfileRecoveryResponse>(data);
}

zq::Result<ProfileRecoveryResponse, std::string> read_profile_recovery_text(
    std::string_view data_text) {
    return zq_json::from_json_text<ProfileRecoveryResponse>(data_text);
}

zq::Result<EncryptionStateResponse, std::string> read_encryption_state(
    const boost::json::value& data) {
    return zq_json::from_json<EncryptionStateResponse>(data);
}

zq::Result<EncryptionStateResponse, std::string> read_encryption_state_text(
    std::string_view data_text) {
    return zq_json::from_json_text<EncryptionStateResponse>(data_text);
}

boost::json::value write_profile_recovery(const ProfileRecoveryResponse& response) {
    return zq_json::to_json(response);
}

bool keyring_unlock_succeeded(const boost::json::value& data) {
    if (const auto* obj = data.if_object()) {
        if (auto it = obj->find("success"); it != obj->end() && it->value().is_bool()) {
            return it->value().get_bool();
        }
    }
    return true;
}

}  // namespace zq_daemon_contract::api::dto::encryption
