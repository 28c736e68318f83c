#pragma once
// Per-member sync preferences, the shared content-type switches, the peer snapshot record of the
// realtime bridge, and the transfer-cancellation reply.

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>
#include <zq_json/document.hpp>
#include <zq_json/traits.hpp>

#include "zq_daemon_contract/detail/described.hpp"

namespace zq_daemon_contract {

struct ContentTypesDto {
    bool text = false;
    bool image = false;
    bool link = false;
    bool file = false;
    bool code_snippet = false;
    bool rich_text = false;
    friend bool operator==(const ContentTypesDto&, const ContentTypesDto&) = default;
};
BOOST_DESCRIBE_STRUCT(ContentTypesDto, (), (text, image, link, file, code_snippet, rich_text))

// The partial form sent to the daemon: every key is always written, an absent switch as null.
struct ContentTypesPatchDto {
    std::optional<bool> text;
    std::optional<bool> image;
    std::optional<bool> link;
    std::optional<bool> file;
    std::optional<bool> code_snippet;
    std::optional<bool> rich_text;
    friend bool operator==(const ContentTypesPatchDto&, const ContentTypesPatchDto&) = default;
};
BOOST_DESCRIBE_STRUCT(ContentTypesPatchDto, (), (text, image, link, file, code_snippet, rich_text))

struct MemberSyncPreferencesDto {
    bool send_enabled = false;
    bool receive_enabled = false;
    ContentTypesDto send_content_types;
    ContentTypesDto receive_content_types;
    friend bool operator==(const MemberSyncPreferencesDto&,
                           const MemberSyncPreferencesDto&) = default;
};
BOOST_DESCRIBE_STRUCT(MemberSyncPreferencesDto, (),
                      (send_enabled, receive_enabled, send_content_types, receive_content_types))

struct MemberSyncPreferencesPatchDto {
    std::optional<bool> send_enabled;
    std::optional<bool> receive_enabled;
    std::optional<ContentTypesPatchDto> send_content_types;
    std::optional<ContentTypesPatchDto> receive_content_types;
};
BOOST_DESCRIBE_STRUCT(MemberSyncPreferencesPatchDto, (),
                      (send_enabled, receive_enabled, send_content_types, receive_content_types))

struct MemberSyncResultDto {
    bool success = false;
};
BOOST_DESCRIBE_STRUCT(MemberSyncResultDto, (), (success))

// The outcome text is passed on unchecked; the caller tells the known ones apart.
struct CancelTransferResponse {
    std::string outcome;
};
BOOST_DESCRIBE_STRUCT(CancelTransferResponse, (), (outcome))

struct PeerSnapshotDto {
    std::string peer_id;
    std::optional<std::string> device_name;
    std::vector<std::string> addresses;
    bool is_paired = false;
    bool connected = false;
    std::string pairing_state;
    std::string channel;
    std::optional<std::string> connection_address;
    friend bool operator==(const PeerSnapshotDto&, const PeerSnapshotDto&) = default;
};
BOOST_DESCRIBE_STRUCT(PeerSnapshotDto, (),
                      (peer_id, device_name, addresses, is_paired, connected, pairing_state,
                       channel, connection_address))

// Writers of the partial records: all keys, in order, null for an absent value.
boost::json::value write_content_types_patch_dto(const std::optional<ContentTypesPatchDto>& patch);
boost::json::object write_member_sync_preferences_patch_dto(
    const MemberSyncPreferencesPatchDto& patch);

// Readers of the routes' `data`, each from a parsed document whose root is that value.
zq::Result<ContentTypesDto, std::string> read_content_types_dto(const zq_json::Document& doc);
zq::Result<MemberSyncPreferencesDto, std::string> read_member_sync_preferences_dto(
    const zq_json::Document& doc);
zq::Result<MemberSyncResultDto, std::string> read_member_sync_result_dto(
    const zq_json::Document& doc);
zq::Result<CancelTransferResponse, std::string> read_cancel_transfer_response(
    const zq_json::Document& doc);

// Reads a parsed `peers` list; one failing element fails the whole list.
zq::Result<std::vector<PeerSnapshotDto>, std::string> read_peer_snapshot_dto(
    const boost::json::value& peers);

}  // namespace zq_daemon_contract

ZQ_CONTRACT_RECORD(ContentTypesDto, "zq_daemon_contract::api::dto::member")
ZQ_CONTRACT_RECORD(ContentTypesPatchDto, "zq_daemon_contract::api::dto::member")
ZQ_CONTRACT_RECORD(MemberSyncPreferencesPatchDto, "zq_daemon_contract::api::dto::member")
ZQ_CONTRACT_RECORD(MemberSyncPreferencesDto, "zq_daemon_contract::api::dto::member")
ZQ_CONTRACT_RECORD(MemberSyncResultDto, "zq_daemon_contract::api::dto::member")
ZQ_CONTRACT_RECORD(CancelTransferResponse, "zq_daemon_contract::api::dto::member")
ZQ_CONTRACT_RECORD(PeerSnapshotDto, "zq_daemon_contract::api::dto::member")
