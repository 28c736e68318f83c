#include "zq_daemon_contract/member.hpp"

#include <zq_json/read.hpp>

namespace zq_daemon_contract {

namespace json = boost::json;

namespace {

json::value optional_bool(const std::optional<bool>& value) {
    return value ? json::value(*value) : json::value(nullptr);
}

}  // namespace

json::value write_content_types_patch_dto(const std::optional<ContentTypesPatchDto>& patch) {
    if (!patch) return nullptr;
    json::object out;
    out["text"] = optional_bool(patch->text);
    out["image"] = optional_bool(patch->image);
    out["link"] = optional_bool(patch->link);
    out["file"] = optional_bool(patch->file);
    out["codeSnippet"] = optional_bool(patch->code_snippet);
    out["richText"] = optional_bool(patch->rich_text);
    return out;
}

json::object write_member_sync_preferences_patch_dto(const MemberSyncPreferencesPatchDto& patch) {
    json::object out;
    out["sendEnabled"] = optional_bool(patch.send_enabled);
    out["receiveEnabled"] = optional_bool(patch.receive_enabled);
    out["sendContentTypes"] = write_content_types_patch_dto(patch.send_content_types);
    out["receiveContentTypes"] = write_content_types_patch_dto(patch.receive_content_types);
    return out;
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
