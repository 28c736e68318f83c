#pragma once
// Small replies of the clipboard, configuration and setup routes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <zq_json/traits.hpp>

#include "zq_daemon_contract/detail/described.hpp"
#include "zq_daemon_contract/paired_devices.hpp"

namespace zq_daemon_contract {

// None means the clipboard held nothing to capture, which is not an error.
struct CaptureCurrentClipboardResponse {
    std::optional<std::string> entry_id;
    friend bool operator==(const CaptureCurrentClipboardResponse&,
                           const CaptureCurrentClipboardResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(CaptureCurrentClipboardResponse, (), (entry_id))

struct ExportConfigRequest {
    std::string target_path;
};
BOOST_DESCRIBE_STRUCT(ExportConfigRequest, (), (target_path))

struct ExportConfigResponse {
    std::string path;
    friend bool operator==(const ExportConfigResponse&, const ExportConfigResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(ExportConfigResponse, (), (path))

// Bodies of the import routes; members in this order on the wire.
struct PreviewImportRequest {
    std::string password;
    std::string source_path;
};
BOOST_DESCRIBE_STRUCT(PreviewImportRequest, (), (password, source_path))
struct ImportConfigRequest {
    std::string password;
    std::string source_path;
    bool confirmed = true;
};
BOOST_DESCRIBE_STRUCT(ImportConfigRequest, (), (password, source_path, confirmed))

struct PreviewImportResponse {
    std::string app_version;
    std::string source_mode;
    std::int64_t created_at_unix_ms = 0;
    std::string profile_id;
    std::string device_fingerprint;
    friend bool operator==(const PreviewImportResponse&, const PreviewImportResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(PreviewImportResponse, (),
                      (app_version, source_mode, created_at_unix_ms, profile_id,
                       device_fingerprint))

struct ImportConfigResponse {
    bool staged_ok = false;
    bool unlock_required_after_apply = false;
    friend bool operator==(const ImportConfigResponse&, const ImportConfigResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(ImportConfigResponse, (), (staged_ok, unlock_required_after_apply))

struct SetupStateResponse {
    bool has_completed = false;
    std::optional<CurrentInvitation> current_invitation;
    std::optional<std::string> device_name;
    bool re_pairing_required = false;
    friend bool operator==(const SetupStateResponse&, const SetupStateResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(SetupStateResponse, (),
                      (has_completed, current_invitation, device_name, re_pairing_required))

// The body of the receive-cancel request; `reason` is left out when absent.
struct CancelEntryReceiveRequest {
    std::string attempt_id;
    std::optional<std::string> reason;
};
BOOST_DESCRIBE_STRUCT(CancelEntryReceiveRequest, (), (attempt_id, reason))
inline constexpr std::array<std::string_view, 1> kCancelEntryReceiveOmitted = {"reason"};

// The body of the outgoing-transfer cancel request.
struct CancelTransferRequest {
    std::string reason;
};
BOOST_DESCRIBE_STRUCT(CancelTransferRequest, (), (reason))

// The outcome text is kept as received; the caller tells the known ones apart.
struct CancelEntryReceiveResponse {
    std::string outcome;
    friend bool operator==(const CancelEntryReceiveResponse&,
                           const CancelEntryReceiveResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(CancelEntryReceiveResponse, (), (outcome))

std::string write_export_config_request(const ExportConfigRequest& request);
std::string write_preview_import_request(const PreviewImportRequest& request);
std::string write_import_config_request(const ImportConfigRequest& request);
std::string write_cancel_entry_receive_request(const CancelEntryReceiveRequest& request);
std::string write_cancel_transfer_request(const CancelTransferRequest& request);

}  // namespace zq_daemon_contract

ZQ_CONTRACT_RECORD(CaptureCurrentClipboardResponse, "zq_daemon_contract::api::dto::clipboard")
ZQ_CONTRACT_RECORD(ExportConfigRequest, "zq_daemon_contract::api::dto::config")
ZQ_CONTRACT_RECORD(PreviewImportRequest, "zq_daemon_contract::api::dto::config")
ZQ_CONTRACT_RECORD(ImportConfigRequest, "zq_daemon_contract::api::dto::config")
ZQ_CONTRACT_RECORD_OMITTING(CancelEntryReceiveRequest, "zq_daemon_contract::api::dto::clipboard",
                            zq_daemon_contract::kCancelEntryReceiveOmitted)
ZQ_CONTRACT_RECORD(CancelTransferRequest, "zq_daemon_contract::api::dto::clipboard")
ZQ_CONTRACT_RECORD(ExportConfigResponse, "zq_daemon_contract::api::dto::config")
ZQ_CONTRACT_RECORD(PreviewImportResponse, "zq_daemon_contract::api::dto::config")
ZQ_CONTRACT_RECORD(ImportConfigResponse, "zq_daemon_contract::api::dto::config")
ZQ_CONTRACT_RECORD(SetupStateResponse, "zq_daemon_contract::api::dto::setup")
ZQ_CONTRACT_RECORD(CancelEntryReceiveResponse, "zq_daemon_contract::api::dto::clipboard")
