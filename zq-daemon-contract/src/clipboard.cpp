#include "zq_daemon_contract/clipboard.hpp"

#include <boost/json.hpp>
#include <zq_json/write.hpp>

namespace zq_daemon_contract {

namespace {

template <class Request>
std::string body(const Request& request) {
    return boost::json::serialize(zq_json::to_json(request));
}

}  // namespace

std::string write_export_config_request(const ExportConfigRequest& request) {
    return body(request);
}

std::string write_preview_import_request(const PreviewImportRequest& request) {
    return body(request);
}

std::string write_import_config_request(const ImportConfigRequest& request) {
    return body(request);
}

std::string write_cancel_entry_receive_request(const CancelEntryReceiveRequest& request) {
    return body(request);
}

std::string write_cancel_transfer_request(const CancelTransferRequest& request) {
    return body(request);
}

}  // namespace zq_daemon_contract
