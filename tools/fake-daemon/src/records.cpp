#include "records.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/json.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <zq_platform/small_file.hpp>

#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// True when the record at `path` still names this process (a newer daemon may have replaced it).
// Read as the shell reads it: something that is no regular record of a sensible size (a FIFO put
// in its place, say) is not ours, and is neither waited on nor removed.
bool ours(const fs::path& path, std::uint32_t pid) {
    auto read = zq_platform::read_small_file(path, zq_platform::kRecordFileLimit);
    if (!read) return false;
    const auto& text = *read;
    boost::system::error_code ec;
    auto value = boost::json::parse(text, ec);
    if (!ec && value.is_object()) {
        auto* recorded = value.as_object().if_contains("pid");
        return recorded && recorded->is_number() && recorded->to_number<std::uint64_t>() == pid;
    }
    return text.find(std::to_string(pid)) != std::string::npos;
}

std::string conn_record(const State& state, std::int64_t started) {
    return boost::json::serialize(boost::json::object{{"format", 1},
                                                      {"host", state.host},
                                                      {"port", state.port},
                                                      {"token", state.token},
                                                      {"pid", state.pid},
                                                      {"startedAtMs", started}});
}

}  // namespace

// Written the way a careful daemon writes: a private temporary file beside the record, flushed to
// disk, renamed over the old one, and the folder flushed so the rename survives a crash. Readers
// never see half a record, and a record holding the bearer token is never readable by others.
void write_atomically(const fs::path& path, const std::string& content, mode_t mode) {
    auto temp = path;
    temp += ".tmp-" + std::to_string(::getpid());
    auto fail = [&](const char* what, const fs::path& where) {
        std::string message =
            std::string("cannot ") + what + " " + where.string() + ": " + std::strerror(errno);
        ::unlink(temp.c_str());
        throw std::runtime_error(message);
    };
    ::unlink(temp.c_str());  // a leftover of a crashed run with the same pid
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) fail("create", temp);
    ::fchmod(fd, mode);  // the umask must not widen or narrow what the record promises
    for (std::size_t written = 0; written < content.size();) {
        auto n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            fail("write", temp);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        ::close(fd);
        fail("flush", temp);
    }
    ::close(fd);
    if (::rename(temp.c_str(), path.c_str()) != 0) fail("replace", path);
    int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::optional<fs::path> default_data_dir() {
    fs::path base;
    if (auto xdg = env("XDG_DATA_HOME")) {
        base = *xdg;
    } else if (auto home = env("HOME")) {
        base = fs::path(*home) / ".local" / "share";
    } else {
        return std::nullopt;
    }
    std::string id = "app.morvessa.desktop";
    if (auto profile = env("ZQ_PROFILE")) id += "-" + *profile;
    return base / id;
}

void write_records(const RecordOptions& options, const State& state) {
    fs::create_directories(options.data_dir);
    auto started = now_ms();
    // The connection records carry the bearer token: readable by this user only.
    if (options.write_conn)
        write_atomically(options.data_dir / "daemon.conn", conn_record(state, started), 0600);
    if (options.write_startup_conn)
        write_atomically(options.data_dir / "daemon-startup.conn", conn_record(state, started),
                         0600);
    if (options.pid_form == PidForm::Json) {
        boost::json::object pid{{"pid", state.pid},
                                {"mode", options.pid_mode},
                                {"startedAtMs", started},
                                {"packageVersion", state.package_version}};
        auto origin = env("ZQ_DAEMON_SPAWN_ORIGIN");
        if (origin == "gui" || origin == "cli") pid["spawnedBy"] = *origin;
        write_atomically(options.data_dir / ".daemon-pid", boost::json::serialize(pid),
                         options.open_record_mode);
    } else if (options.pid_form == PidForm::Legacy) {
        write_atomically(options.data_dir / ".daemon-pid", std::to_string(state.pid) + "\n",
                         options.open_record_mode);
    }
    if (options.handover_mode) {
        write_atomically(options.data_dir / ".dezuvov-handover.json",
                         boost::json::serialize(
                             boost::json::object{{"target_mode", *options.handover_mode},
                                                 {"generation", options.handover_generation}}),
                         options.open_record_mode);
    }
}

void remove_records(const RecordOptions& options, const State& state) {
    if (options.keep_on_exit) return;
    for (const char* name : {"daemon.conn", "daemon-startup.conn", ".daemon-pid"}) {
        auto path = options.data_dir / name;
        std::error_code ec;
        if (fs::exists(path, ec) && ours(path, state.pid)) fs::remove(path, ec);
    }
}

void note_secret(std::string_view secret) {
    auto run_dir = env("ZQ_TEST_RUN_DIR");
    if (!run_dir || secret.empty()) return;
    std::error_code ec;
    auto folder = fs::path(*run_dir) / "secrets";
    fs::create_directories(folder, ec);
    auto path = folder / ("dezuvov-" + std::to_string(::getpid()) + ".txt");
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::string line(secret);
    line.push_back('\n');
    (void)!::write(fd, line.data(), line.size());  // one append: lines never interleave
    ::close(fd);
}

}  // namespace fake_daemon
