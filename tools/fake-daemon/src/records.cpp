#include "records.hpp"

#include <unistd.h>

#include <boost/json.hpp>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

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

void write_atomically(const fs::path& path, const std::string& content) {
    auto temp = path;
    temp += ".tmp-" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("cannot write " + temp.string());
        out << content;
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + temp.string());
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) throw std::runtime_error("cannot replace " + path.string() + ": " + ec.message());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// True when the record at `path` still names this process (a newer daemon may have replaced it).
bool ours(const fs::path& path, std::uint32_t pid) {
    auto text = read_file(path);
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
    if (options.write_conn)
        write_atomically(options.data_dir / "daemon.conn", conn_record(state, started));
    if (options.write_startup_conn)
        write_atomically(options.data_dir / "daemon-startup.conn", conn_record(state, started));
    if (options.pid_form == PidForm::Json) {
        boost::json::object pid{{"pid", state.pid},
                                {"mode", "standalone"},
                                {"startedAtMs", started},
                                {"packageVersion", state.package_version}};
        auto origin = env("ZQ_DAEMON_SPAWN_ORIGIN");
        if (origin == "gui" || origin == "cli") pid["spawnedBy"] = *origin;
        write_atomically(options.data_dir / ".daemon-pid", boost::json::serialize(pid));
    } else if (options.pid_form == PidForm::Legacy) {
        write_atomically(options.data_dir / ".daemon-pid", std::to_string(state.pid) + "\n");
    }
    if (options.handover_mode) {
        write_atomically(options.data_dir / ".dezuvov-handover.json",
                         boost::json::serialize(
                             boost::json::object{{"target_mode", *options.handover_mode},
                                                 {"generation", options.handover_generation}}));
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

}  // namespace fake_daemon
