#include "stand_in.hpp"

#include <boost/json.hpp>
#include <fstream>

namespace fs = std::filesystem;

namespace zq_e2e {

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

std::string StandInDaemon::missing() {
    if (!fs::exists(bin_dir() / "dezuvov")) return "the stand-in daemon is not built";
    if (!fs::exists("/usr/bin/curl")) return "curl is needed";
    return {};
}

StandInDaemon::StandInDaemon(const Home& home, const std::string& display) : home_(home) {
    process_ = std::make_unique<Process>(bin_dir() / "dezuvov", std::vector<std::string>{},
                                         home.env(display), home.path() / "daemon.txt");
    const auto record_path = home.data_root() / "daemon.conn";
    if (!eventually([&] { return fs::exists(record_path); })) return;
    try {
        auto record = boost::json::parse(read_file(record_path));
        port_ = std::to_string(record.at("port").to_number<int>());
    } catch (const std::exception&) {
        port_.clear();
    }
}

bool StandInDaemon::control(const std::string& path, const std::string& body) {
    const auto file = home_.path() / "control.json";
    std::ofstream(file) << body;
    const auto command = "curl -sf -X POST -H 'Content-Type: application/json' --data-binary @" +
                         file.string() + " http://127.0.0.1:" + port_ + path + " >/dev/null";
    return system(command.c_str()) == 0;
}

bool StandInDaemon::seed(const std::string& key, const std::string& value) {
    return control("/__control/data", R"({"key":")" + key + R"(","value":)" + value + "}");
}

std::string StandInDaemon::get(const std::string& path) {
    const auto file = home_.path() / "control-answer.json";
    const auto command = "curl -sf http://127.0.0.1:" + port_ + path + " > " + file.string();
    return system(command.c_str()) == 0 ? read_file(file) : std::string();
}

bool StandInDaemon::seed_ready() {
    return seed("encryption.state", R"({"initialized":true,"sessionReady":true})") &&
           seed("lifecycle", R"({"state":"Ready","pendingReason":null,"retries":0,"ready":false})");
}

bool StandInDaemon::set_automatic_unlock(bool enabled) {
    const auto answer = get("/__control/data/settings");
    if (answer.empty()) return false;
    try {
        auto settings = boost::json::parse(answer);
        auto& record = settings.as_object().contains("value") ? settings.at("value") : settings;
        record.as_object()["security"].as_object()["autoUnlockEnabled"] = enabled;
        return seed("settings", boost::json::serialize(record));
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace zq_e2e
