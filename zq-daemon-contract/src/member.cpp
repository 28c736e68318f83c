#include "zq_daemon_contract/member.hpp"

#include <zq_json/read.hpp>
#include <zq_json/write.hpp>

namespace zq_daemon_contract {

namespace json = boost::json;

json::value write_content_types_patch_dto(const std::optional<ContentTypesPatchDto>& patch) {
    return zq_json::to_json(patch);
}

json::object write_member_sync_preferences_patch_dto(const MemberSyncPreferencesPatchDto& patch) {
    return zq_json::to_json(patch).as_object();
}

zq::Result<ContentTypesDto, std::string> read_content_types_dto(const zq_json::Document& doc) {
    return zq_json::from_json<ContentTypesDto>(doc);
}

zq::Result<MemberSyncPreferencesDto, std::string> read_member_sync_preferences_dto(
    const zq_json::Document& doc) {
    return zq_json::from_json<MemberSyncPreferencesDto>(doc);
}

zq::Result<MemberSyncResultDto, std::string> read_member_sync_result_dto(
    const zq_json::Document& doc) {
    return zq_json::from_json<MemberSyncResultDto>(doc);
}

zq::Result<CancelTransferResponse, std::string> read_cancel_transfer_response(
    const zq_json::Document& doc) {
    return zq_json::from_json<CancelTransferResponse>(doc);
}

zq::Result<std::vector<PeerSnapshotDto>, std::string> read_peer_snapshot_dto(
    const json::value& peers) {
    return zq_json::from_json<std::vector<PeerSnapshotDto>>(peers);
}

}  // namespace zq_daemon_contract
