#pragma once
// Starts the real stand-in daemon (bin/dezuvov) as a child process in a temporary HOME, so tests
// talk to it over real loopback sockets, and scripts it through its control routes.
//
//   auto daemon = fake_daemon::testing::FakeDaemonProcess::start();
//   ASSERT_TRUE(daemon) << daemon.error();
//   (*daemon)->script({{"path", "/settings"}, {"status", 500}});
//   ... (*daemon)->base_url(), (*daemon)->token() ...

#include <sys/types.h>

#include <boost/json.hpp>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>
#include <zq_testing/temp_folder.hpp>

namespace fake_daemon::testing {

struct FakeDaemonOptions {
    // Extra command-line arguments, for example {"--pid-record", "legacy"}.
    std::vector<std::string> args;
    // Extra environment for the child (HOME and XDG_* already point into the temporary home).
    std::map<std::string, std::string> env;
    // Use this folder as HOME instead of a new temporary one (it is then not removed).
    std::optional<std::filesystem::path> home;
    // Path of the executable; the built bin/dezuvov by default.
    std::optional<std::filesystem::path> executable;
    // The child's limit on open descriptors, soft and hard (RLIMIT_NOFILE), when set.
    std::optional<std::uint64_t> descriptor_limit;
    // Starts the child without the capabilities that let root read and search any file
    // (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH), so that a file's permissions hold for it as they
    // hold for a user; tests run as root in CI.
    bool without_file_read_override = false;
};

struct ControlReply {
    unsigned status = 0;
    std::string head;  // status line and header lines, as received
    std::string body;
};

class FakeDaemonProcess {
  public:
    static zq::Result<std::unique_ptr<FakeDaemonProcess>, std::string> start(
        FakeDaemonOptions options = {});

    // Sends SIGTERM and reaps the child if it still runs; removes an owned temporary home.
    ~FakeDaemonProcess();
    FakeDaemonProcess(const FakeDaemonProcess&) = delete;
    FakeDaemonProcess& operator=(const FakeDaemonProcess&) = delete;

    pid_t pid() const { return pid_; }
    std::uint16_t port() const { return port_; }
    std::string base_url() const;  // "http://127.0.0.1:<port>"
    std::string ws_url() const;    // "ws://127.0.0.1:<port>/ws"
    // The bearer token from the daemon's connection record.
    const std::string& token() const { return token_; }
    const std::filesystem::path& home() const { return home_; }
    // The app-data folder the daemon writes its records in.
    const std::filesystem::path& data_dir() const { return data_dir_; }
    // HOME and XDG_* as the child sees them, for a process under test that must find the records.
    const std::map<std::string, std::string>& environment() const { return env_; }

    // Any request to the daemon (control routes or not) over a fresh loopback connection.
    zq::Result<ControlReply, std::string> request(
        const std::string& method, const std::string& target, const std::string& body = {},
        const std::vector<std::pair<std::string, std::string>>& headers = {}) const;

    // A control route with the daemon's bearer token, which the local daemon of a desktop
    // (ZQ_FAKE_DAEMON_LOCAL=1) requires of every control call.
    zq::Result<ControlReply, std::string> control(const std::string& method,
                                                  const std::string& target,
                                                  const std::string& body = {}) const;

    // Control helpers (with the bearer token); each returns an error text when the call failed.
    zq::Status<std::string> script(const boost::json::object& script) const;
    zq::Status<std::string> clear_scripts() const;
    zq::Status<std::string> set_health(const boost::json::object& fields) const;
    zq::Status<std::string> set_data(const std::string& key, const boost::json::value& value) const;
    zq::Result<boost::json::value, std::string> data(const std::string& key) const;
    zq::Result<std::size_t, std::string> push_ws(const boost::json::value& frame) const;
    zq::Result<boost::json::array, std::string> requests() const;
    zq::Status<std::string> clear_requests() const;
    zq::Status<std::string> revoke_sessions() const;
    // Connects as the pages do (a GUI client showing the bearer token) and returns the session
    // token that the daemon's other routes take as "Authorization: Session <token>".
    zq::Result<std::string, std::string> open_session() const;

    // SIGTERM, then wait for the child; returns its exit status (as from waitpid) or an error.
    zq::Result<int, std::string> terminate();
    // SIGKILL without clean-up, leaving its records behind as a crashed daemon would.
    void kill_hard();

  private:
    FakeDaemonProcess() = default;

    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::string token_;
    std::filesystem::path home_;
    std::filesystem::path data_dir_;
    std::optional<zq_testing::TempFolder> owned_home_;  // when no home was given
    std::map<std::string, std::string> env_;
};

}  // namespace fake_daemon::testing
