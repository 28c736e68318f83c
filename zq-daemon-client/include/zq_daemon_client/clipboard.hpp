#pragma once
// Clipboard, configuration and setup calls used by native code.

#include <boost/asio/awaitable.hpp>
#include <string>
#include <zq/result.hpp>
#include <zq_daemon_contract/clipboard.hpp>

#include "zq_daemon_client/http/query.hpp"

namespace zq_daemon_client {

// Either the entry identifier could not be made a path segment (nothing sent), or the call failed.
struct EntryCallError {
    std::optional<ChainError> path_error;
    std::optional<DaemonClientError> client_error;
    std::string display() const;
};

namespace clipboard {

// POST "/clipboard/capture-current", no body.
boost::asio::awaitable<
    zq::Result<zq_daemon_contract::CaptureCurrentClipboardResponse, DaemonClientError>>
capture_current_clipboard(const DaemonQueryClient& client);

// POST "/clipboard/restore/{entry_id}", no body; any 2xx reply is success.
boost::asio::awaitable<zq::Status<EntryCallError>> restore_clipboard_entry(
    const DaemonQueryClient& client, std::string entry_id);

// POST "/clipboard/entries/{entry_id}/receive/cancel".
boost::asio::awaitable<zq::Result<zq_daemon_contract::CancelEntryReceiveResponse, EntryCallError>>
cancel_entry_receive(const DaemonQueryClient& client, std::string entry_id,
                     zq_daemon_contract::CancelEntryReceiveRequest request);

}  // namespace clipboard

namespace config {

// POST "/config/export" with {"targetPath"}.
boost::asio::awaitable<zq::Result<zq_daemon_contract::ExportConfigResponse, DaemonClientError>>
request_config_export(const DaemonQueryClient& client,
                      zq_daemon_contract::ExportConfigRequest request);

// POST "/config/import/preview" with {"password", "sourcePath"}.
boost::asio::awaitable<zq::Result<zq_daemon_contract::PreviewImportResponse, DaemonClientError>>
request_config_import_preview(const DaemonQueryClient& client,
                              zq_daemon_contract::PreviewImportRequest request);

// POST "/config/import" with {"password", "sourcePath", "confirmed"}.
boost::asio::awaitable<zq::Result<zq_daemon_contract::ImportConfigResponse, DaemonClientError>>
request_config_import(const DaemonQueryClient& client,
                      zq_daemon_contract::ImportConfigRequest request);

}  // namespace config

namespace setup_v2 {

// GET "/v2/setup/state".
boost::asio::awaitable<zq::Result<zq_daemon_contract::SetupStateResponse, DaemonClientError>>
fetch_setup_state(const DaemonQueryClient& client);

}  // namespace setup_v2

}  // namespace zq_daemon_client
