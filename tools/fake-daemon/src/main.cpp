// dezuvov (stand-in): a small daemon for tests and demos that speaks the daemon's local HTTP and
// WebSocket interface from in-memory data and writes the daemon's records. See README.md.

#include <malloc.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "control.hpp"
#include "local_copies.hpp"
#include "log.hpp"
#include "persistence.hpp"
#include "private_files.hpp"
#include "records.hpp"
#include "retention.hpp"
#include "routes.hpp"
#include "server.hpp"
#include "state.hpp"
#include "x11_clipboard.hpp"

namespace {

void usage() {
    std::cerr
        << "usage: dezuvov [--port N] [--data-dir DIR] [--token T] [--version V]\n"
           "               [--api-revision R] [--pid-record json|legacy|none]\n"
           "               [--no-conn-record] [--no-startup-record] [--keep-records]\n"
           "               [--handover MODE[:GENERATION]] [--pid-mode standalone|in_process]\n"
           "               [--exit-with-parent PID] [--ignore-sigterm]\n";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fake_daemon;
    State state;
    RecordOptions records;
    std::uint16_t port = 0;
    std::optional<std::string> data_dir;
    std::optional<std::string> token;
    std::optional<pid_t> exit_with_parent;
    bool ignore_sigterm = false;

    // A test runner that stops reading our output must not kill us with SIGPIPE.
    // signal() only fails for an invalid signal number, which SIGPIPE is not.
    (void)std::signal(SIGPIPE, SIG_IGN);

    try {
        for (int i = 1; i < argc; ++i) {
            std::string_view arg = argv[i];
            auto next = [&]() -> std::optional<std::string> {
                if (i + 1 >= argc) return std::nullopt;
                return std::string(argv[++i]);
            };
            std::optional<std::string> value;
            if (arg == "--port" && (value = next())) {
                port = static_cast<std::uint16_t>(std::stoul(*value));
            } else if (arg == "--data-dir" && (value = next())) {
                data_dir = *value;
            } else if (arg == "--token" && (value = next())) {
                token = *value;
            } else if (arg == "--version" && (value = next())) {
                state.package_version = *value;
            } else if (arg == "--api-revision" && (value = next())) {
                state.api_revision = *value;
            } else if (arg == "--pid-record" && (value = next())) {
                if (*value == "json")
                    records.pid_form = PidForm::Json;
                else if (*value == "legacy")
                    records.pid_form = PidForm::Legacy;
                else if (*value == "none")
                    records.pid_form = PidForm::None;
                else
                    return usage(), 2;
            } else if (arg == "--pid-mode" && (value = next())) {
                if (*value != "standalone" && *value != "in_process") return usage(), 2;
                records.pid_mode = *value;
            } else if (arg == "--exit-with-parent" && (value = next())) {
                exit_with_parent = static_cast<pid_t>(std::stol(*value));
            } else if (arg == "--ignore-sigterm") {
                ignore_sigterm = true;
            } else if (arg == "--no-conn-record") {
                records.write_conn = false;
            } else if (arg == "--no-startup-record") {
                records.write_startup_conn = false;
            } else if (arg == "--keep-records") {
                records.keep_on_exit = true;
            } else if (arg == "--handover" && (value = next())) {
                auto colon = value->rfind(':');
                records.handover_mode = value->substr(0, colon);
                if (colon != std::string::npos)
                    records.handover_generation = std::stoull(value->substr(colon + 1));
            } else {
                usage();
                return 2;
            }
        }
    } catch (const std::exception&) {  // a number that does not parse
        usage();
        return 2;
    }

    // A test runner that cannot run destructors (a killed test program) must not leave us behind.
    if (exit_with_parent) {
        ::prctl(PR_SET_PDEATHSIG, ignore_sigterm ? SIGKILL : SIGTERM);
        if (::getppid() != *exit_with_parent) return 1;  // it already ended before we asked
    }

    if (data_dir) {
        records.data_dir = *data_dir;
    } else if (auto dir = default_data_dir()) {
        records.data_dir = *dir;
    } else {
        std::cerr << "dezuvov: no data folder (set HOME or XDG_DATA_HOME, or pass --data-dir)\n";
        return 1;
    }

    state.token = token ? *token : random_hex(24);
    state.pid = static_cast<std::uint32_t>(::getpid());
    note_secret(state.token);

    boost::asio::io_context io;
    Routes api;
    Routes control;
    register_all_routes(api, state);
    register_control_routes(control, state);

    // Scripts for the requests made before a test can reach the control routes: the first ones
    // of the program that started us.
    if (const char* scripts = std::getenv("ZQ_FAKE_DAEMON_SCRIPTS")) {
        std::string error;
        if (!load_scripts(state, scripts, error)) {
            std::cerr << "dezuvov: ZQ_FAKE_DAEMON_SCRIPTS: " << error << "\n";
            return 2;
        }
    }

    // As the one daemon of a desktop (scripts/run.sh), it keeps its state and records the
    // clipboard; in tests it stays in memory and leaves the clipboard alone.
    std::optional<zq_observability::LoggingGuard> log_file;  // outlives everything that logs
    std::unique_ptr<Persistence> store;
    if (local_daemon_requested()) {
        // Everything it creates from here on (the history's side files, its log files, the
        // records) is the user's alone.
        ::umask(077);
        // Copies, restores and detail answers pass payloads of up to 32 MiB through memory. By
        // default the allocator raises its threshold for mapping a block of its own to the size
        // of the last one freed, after which such buffers stay in the heap once freed; a fixed
        // one maps each of them and gives it back to the system when it is freed.
        ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
        state.local_daemon = true;
        records.open_record_mode = 0600;
        log_file = start_daemon_log_file();
        log_line(zq_observability::Level::info,
                 "keeping this desktop's clipboard in " + records.data_dir.string());
        try {
            keep_private(records.data_dir);
            store = std::make_unique<Persistence>(records.data_dir);
            store->load(state);
        } catch (const std::exception& e) {
            log_line(zq_observability::Level::error,
                     "cannot keep state in " + records.data_dir.string() + ": " + e.what());
            return 1;
        }
        state.store = store.get();
        apply_retention(state);
        store->save_areas(state);
    }

    Server server(io, state, api, control);
    try {
        state.port = server.listen(state.host, port);
        write_records(records, state);
    } catch (const std::exception& e) {
        log_line(zq_observability::Level::error, e.what());
        return 1;
    }

    // A daemon that does not stop when asked, for the callers that must give up on it in time.
    boost::asio::signal_set signals(io, SIGINT);
    if (ignore_sigterm)
        (void)std::signal(SIGTERM, SIG_IGN);  // cannot fail for SIGTERM
    else
        signals.add(SIGTERM);
    auto shutdown = [&] {
        server.stop();
        remove_records(records, state);
        signals.cancel();
        io.stop();
    };
    signals.async_wait([&](const boost::system::error_code& ec, int) {
        if (!ec) shutdown();
    });
    state.request_shutdown = [&] { boost::asio::post(io, shutdown); };

    if (store) {
        // Copies are read and made ready on the watcher's thread and recorded on ours.
        start_clipboard_capture([&io, &state](CopiedContent copy) {
            boost::asio::post(io, [&state, copy = prepare_local_copy(copy)]() mutable {
                record_local_copy(state, std::move(copy));
                state.store->save_areas(state);
            });
        });
    }

    // Tests wait for this line instead of polling for the records.
    if (std::printf("dezuvov listening on %s:%u\n", state.host.c_str(), state.port) < 0 ||
        std::fflush(stdout) != 0)
        log_line("could not announce the listening address on stdout");

    io.run();
    // A restored entry on the clipboard would go with us: a clipboard manager keeps it.
    hand_clipboard_to_manager();
    return 0;
}
