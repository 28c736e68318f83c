#include "zq_daemon_contract/clipboard.hpp"

#include <boost/json.hpp>

namespace zq_daemon_contract {

namespace json = boost::json;

std::string write_export_config_request(const ExportConfigRequest& request) {
    return json::serialize(json::object{{"targetPath", request.target_path}});
}

std::string write_preview_import_request(const PreviewImportRequest& request) {
    return json::serialize(
        json::object{{"password", request.password}, {"sourcePath", request.source_path}});
}

std::string write_import_config_request(const ImportConfigRequest& request) {
    return json::serialize(json::object{{"password", request.password},
                                        {"sourcePath", request.source_path},
                                        {"confirmed", request.confirmed}});
}

std::string write_cancel_entry_receive_request(const CancelEntryReceiveRequest& request) {
    json::object out{{"attemptId", request.attempt_id}};
    if (request.reason) out["reason"] = *request.reason;
    return json::serialize(out);
}

std::string write_cancel_transfer_request(const CancelTransferRequest& request) {
    return json::serialize(json::object{{"reason", request.reason}});
}

}  // namespace zq_daemon_contract
