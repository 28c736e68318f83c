// The memory of the stand-in as the local daemon of `make run` (the real dezuvov process), with
// 10 kept entries and with 10,000, 100 of them 1 MB images:
//
//   bench-local-daemon-memory
//
// For each history: RSS and PSS (from /proc/<pid>/smaps_rollup) of the process that recorded it,
// of a fresh process that loaded it at start and served a browse, and of that process after it
// served every image once. Retention is off, so every entry stays.
#include <boost/json.hpp>
#include <cstdint>
#include <cstdlib>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>
#include <zq/base64.hpp>
#include <zq_testing/temp_folder.hpp>

#include "process_memory.hpp"

namespace {

using fake_daemon::testing::FakeDaemonProcess;
namespace json = boost::json;
namespace fs = std::filesystem;

constexpr int kImages = 100;
constexpr std::size_t kImageBytes = std::size_t{1} << 20;

using zq_bench::memory_of;

void print(const std::string& what, const zq_bench::ProcessMemory& m) {
    zq_bench::print_memory(what, m, 1);
}

[[noreturn]] void fail(const std::string& why) {
    std::cerr << "bench-local-daemon-memory: " << why << "\n";
    std::exit(1);
}

std::unique_ptr<FakeDaemonProcess> start(const fs::path& home) {
    auto daemon = FakeDaemonProcess::start({.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}}, .home = home});
    if (!daemon) fail("cannot start the stand-in: " + daemon.error());
    return std::move(*daemon);
}

std::vector<std::pair<std::string, std::string>> session(const FakeDaemonProcess& daemon) {
    auto reply = daemon.request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                {{"Authorization", "Bearer " + daemon.token()}});
    if (!reply || reply->status != 200) fail("cannot connect");
    return {{"Authorization",
             "Session " +
                 std::string(json::parse(reply->body).at("data").at("sessionToken").as_string())}};
}

void call(const FakeDaemonProcess& daemon, const std::string& method, const std::string& target,
          const std::string& body = {},
          const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    auto reply = daemon.request(method, target, body, headers);
    if (!reply || reply->status != 200)
        fail(method + " " + target + " failed" + (reply ? ": " + reply->body : std::string()));
}

// Measures a history of `texts` text entries and `images` 1 MB images in `home`.
void measure(const std::string& label, int texts, int images) {
    zq_testing::TempFolder home("zq-bench-memory");
    std::vector<std::string> image_ids;
    {
        auto daemon = start(home.path());
        auto auth = session(*daemon);
        call(*daemon, "PUT", "/settings", R"({"retentionPolicy":{"enabled":false}})", auth);
        // Control calls carry the bearer token, as the local daemon asks of them.
        const std::vector<std::pair<std::string, std::string>> bearer{
            {"Authorization", "Bearer " + daemon->token()}};
        call(*daemon, "POST", "/__control/clipboard/seed",
             "{\"count\":" + std::to_string(texts) + "}", bearer);
        // A fixed seed: every run stores the same bytes, so runs compare.
        std::mt19937_64 random(7);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
        for (int i = 0; i < images; ++i) {
            // Random bytes: what a compressed picture looks like to the store.
            std::string bytes(kImageBytes, '\0');
            for (auto& b : bytes) b = static_cast<char>(random());
            json::object record{{"id", "image-" + std::to_string(i)},
                                {"kind", "image"},
                                {"mimeType", "image/png"},
                                {"imageData", zq::base64_encode(bytes)},
                                {"imageWidth", 512},
                                {"imageHeight", 512},
                                {"sizeBytes", bytes.size()}};
            auto reply = daemon->request("POST", "/__control/clipboard/capture",
                                         json::serialize(record), bearer);
            if (!reply || reply->status != 200) fail("cannot capture an image");
            image_ids.emplace_back(json::parse(reply->body).at("id").as_string());
        }
        call(*daemon, "GET", "/clipboard/entries?limit=50", {}, auth);
        print(label + ", the process that recorded them", memory_of(daemon->pid()));
        if (!daemon->terminate()) fail("cannot stop the stand-in");
    }
    std::uintmax_t bytes = 0;
    for (const auto& item :
         fs::directory_iterator(home.path() / ".local" / "share" / "app.morvessa.desktop"))
        if (item.path().filename().string().starts_with("history.sqlite3"))
            bytes += item.file_size();
    std::cout << label << ", history file: " << bytes / 1024 / 1024 << " MiB\n";

    auto daemon = start(home.path());
    auto auth = session(*daemon);
    call(*daemon, "GET", "/clipboard/entries?limit=50", {}, auth);
    call(*daemon, "GET", "/search/query?query=&limit=50", {}, auth);
    print(label + ", loaded at start, after a browse", memory_of(daemon->pid()));
    if (!image_ids.empty()) {
        for (const auto& id : image_ids) call(*daemon, "GET", "/clipboard/blobs/" + id, {}, auth);
        print(label + ", after serving every image once", memory_of(daemon->pid()));
    }
    (void)daemon->terminate();
}

}  // namespace

int main() {
    measure("10 entries", 10, 0);
    measure("10,000 entries (100 of them 1 MB images)", 10'000 - kImages, kImages);
    return 0;
}
