#include "zq_daemon_process/conn_reader.hpp"

#include "zq_daemon_process/records.hpp"

namespace zq_daemon_process {

zq_daemon_client::ChainError to_client_error(const ChainedError& error) {
    if (error.cause() == nullptr) return zq_daemon_client::ChainError(error.message());
    return zq_daemon_client::ChainError(error.message(), to_client_error(*error.cause()));
}

ChainedError from_client_error(const zq_daemon_client::ChainError& error) {
    ChainedError out(error.message());
    if (error.cause() != nullptr) out = out.with_cause(from_client_error(*error.cause()));
    return out;
}

zq_daemon_client::DaemonConnReader daemon_conn_reader() {
    return []() -> zq::Result<std::optional<zq_daemon_client::ConnRecordEndpoint>,
                              zq_daemon_client::ChainError> {
        auto record = read_daemon_conn();
        if (!record) return zq::fail(to_client_error(record.error()));
        if (!record->has_value()) return std::optional<zq_daemon_client::ConnRecordEndpoint>{};
        const auto& conn = **record;
        return std::optional(
            zq_daemon_client::ConnRecordEndpoint{conn.host, conn.port, conn.token});
    };
}

}  // namespace zq_daemon_process
