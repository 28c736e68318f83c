#include "zq_daemon_contract/settings_patch.hpp"

#include <boost/json.hpp>
#include <zq_json/read.hpp>
#include <zq_json/write.hpp>

namespace zq_daemon_contract {

namespace json = boost::json;

json::value write_shortcut_key_dto(const ShortcutKeyDto& key) {
    return zq_json::to_json(key);
}

std::string write_settings_patch_dto(const SettingsPatchDto& patch) {
    return json::serialize(zq_json::to_json(patch));
}

zq::Result<SettingsUpdateResultDto, std::string> read_settings_update_result_dto(
    const zq_json::Document& doc) {
    return zq_json::from_json<SettingsUpdateResultDto>(doc);
}

}  // namespace zq_daemon_contract
