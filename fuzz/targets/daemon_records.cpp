// The records the daemon leaves in the data folder, read through the shell's own readers: the
// process record, the connection record (through the client's connection loader), the start-up
// connection record and the handover record. The first byte picks the record; the rest is the
// file's contents.

#include <zq_daemon_client/connection.hpp>
#include <zq_daemon_process/conn_reader.hpp>
#include <zq_daemon_process/records.hpp>

#include "fuzz_input.hpp"

namespace proc = zq_daemon_process;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The readers find the data folder through the shell's resolver: point it at our folder.
    proc::set_data_root_resolver([] { return zq_fuzz::scratch().path(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zq_fuzz::Selected input;
    if (!zq_fuzz::select(data, size, input)) return 0;
    const auto& dir = zq_fuzz::scratch();
    switch (input.selector % 4) {
        case 0:
            dir.write(proc::kPidFileName, input.text);
            (void)proc::read_pid_metadata();
            break;
        case 1:
            dir.write(proc::kConnFileName, input.text);
            (void)zq_daemon_client::load_daemon_connection_info(proc::daemon_conn_reader());
            break;
        case 2:
            dir.write(proc::kStartupConnFileName, input.text);
            if (auto path = proc::daemon_startup_conn_path()) (void)proc::read_conn_file(*path);
            break;
        case 3:
            dir.write(proc::kHandoverFileName, input.text);
            (void)proc::read_handover_record(dir.path());
            break;
    }
    return 0;
}
