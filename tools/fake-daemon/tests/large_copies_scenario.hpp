#pragma once
// Large copies into a long history, as a user makes them: the stand-in as the local daemon of
// `make run` on a private X server, 1,000 kept entries (two of them 32 MiB texts), then a third
// 32 MiB text and a repeat of one of the two copied from another X client, while a prober asks
// `/health` all along; then Clear all. A test holds it to its bounds and a benchmark prints its
// figures.

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <cstdint>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "process_memory.hpp"
#include "session.hpp"
#include "x11_clipboard_clients.hpp"

namespace fake_daemon::testing {

struct LargeCopies {
    std::size_t kept = 0;              // entries kept before the copies
    double record_ms = -1;             // the new 32 MiB copy: owner change → the entry on top
    double repeat_ms = -1;             // the repeat: owner change → its entry back on top
    double health_worst_ms = 0;        // the slowest `/health` answer throughout
    std::size_t health_answers = 0;    // how many it answered
    zq_bench::ProcessMemory memory;    // of the stand-in once both copies are recorded
    std::uintmax_t store_bytes = 0;    // history.sqlite3 with its side files, before Clear all
    std::uintmax_t cleared_bytes = 0;  // the same after Clear all
    bool repeat_kept_its_id = false;   // the repeated entry came back on top under its own id
    std::size_t entries_after = 0;     // entries listed once both copies are recorded
    bool new_copy_intact = false;      // the new copy's detail is the text copied
    // Answers the pages ask for with the three 32 MiB texts kept (median of 5, ms): a list page,
    // a browse, a keyword search that finds nothing (so every text is read whole) and the stats.
    double list_ms = -1;
    double browse_ms = -1;
    double keyword_ms = -1;
    double stats_ms = -1;
};

namespace large_copies {

namespace json = boost::json;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kLargeText = std::size_t{32} * 1024 * 1024;
constexpr std::size_t kKept = 1000;
// How long a copy may take to be recorded.
constexpr auto kRecordLimit = std::chrono::seconds(60);

inline double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline std::uintmax_t store_bytes(const std::filesystem::path& data_dir) {
    std::uintmax_t total = 0;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::error_code ec;
        auto size =
            std::filesystem::file_size(data_dir / ("history.sqlite3" + std::string(suffix)), ec);
        if (!ec) total += size;
    }
    return total;
}

// Asks `/health` over and over on a thread of its own, each on a new connection as a prober
// does, and keeps the slowest answer.
class HealthProber {
  public:
    explicit HealthProber(const FakeDaemonProcess& daemon) : daemon_(daemon) {
        thread_ = std::thread([this] {
            while (!stop_) {
                auto begin = Clock::now();
                auto reply = daemon_.request("GET", "/health");
                auto took = ms_since(begin);
                if (!reply || reply->status != 200) failed_ = true;
                worst_ = std::max(worst_.load(), took);
                ++answers_;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~HealthProber() { stop(); }
    HealthProber(const HealthProber&) = delete;
    HealthProber& operator=(const HealthProber&) = delete;
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    double worst_ms() const { return worst_; }
    std::size_t answers() const { return answers_; }
    bool failed() const { return failed_; }

  private:
    const FakeDaemonProcess& daemon_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> failed_{false};
    std::atomic<double> worst_{0};
    std::atomic<std::size_t> answers_{0};
    std::thread thread_;
};

class Session {
  public:
    explicit Session(const FakeDaemonProcess& daemon) : daemon_(daemon) {
        if (auto token = daemon.open_session()) auth_ = {{"Authorization", "Session " + *token}};
    }
    bool ok() const { return !auth_.empty(); }
    // The answer's `data`, or nothing when the call failed.
    std::optional<json::value> data(const std::string& method, const std::string& target,
                                    const std::string& body = {}) const {
        auto reply = daemon_.request(method, target, body, auth_);
        if (!reply || reply->status != 200) return std::nullopt;
        boost::system::error_code ec;
        auto value = json::parse(reply->body, ec);
        if (ec || !value.is_object() || !value.as_object().contains("data")) return std::nullopt;
        return value.at("data");
    }
    // The entry on top of the history, or nothing.
    std::optional<json::object> top() const {
        auto listed = data("GET", "/clipboard/entries?limit=1");
        if (!listed || !listed->is_array() || listed->as_array().empty()) return std::nullopt;
        return listed->as_array().front().as_object();
    }

  private:
    const FakeDaemonProcess& daemon_;
    std::vector<std::pair<std::string, std::string>> auth_;
};

// The first 200 characters of a text, as the list previews it.
inline std::string preview_of(const std::string& text) {
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && count++ == 200) break;
    return text.substr(0, i);
}

// Copies `text` from an X client of its own, by the incremental protocol as large content goes,
// and waits until `recorded` says the stand-in has it; the time taken, or nothing past the limit.
template <class Recorded>
std::optional<double> copy_until(const std::string& display, const std::string& text,
                                 Recorded recorded) {
    auto begin = Clock::now();
    zq_e2e::Owner owner(display, {{"UTF8_STRING", text}}, true,
                        zq_e2e::Incremental{std::size_t{1} << 20, std::chrono::milliseconds(0),
                                            static_cast<unsigned long>(text.size())});
    if (!zq_e2e::eventually(recorded, kRecordLimit)) return std::nullopt;
    return ms_since(begin);
}

}  // namespace large_copies

// Runs the whole scenario (with the built stand-in, or `executable`); on a step that fails, says
// which in `error` and returns what it had.
inline LargeCopies run_large_copies(const std::string& display, std::string& error,
                                    std::optional<std::filesystem::path> executable = {}) {
    using namespace large_copies;
    LargeCopies out;
    auto started = FakeDaemonProcess::start(
        {.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}, {"DISPLAY", display}}, .executable = executable});
    if (!started) {
        error = "cannot start the stand-in: " + started.error();
        return out;
    }
    auto& daemon = **started;
    Session session(daemon);
    if (!session.ok()) {
        error = "cannot open a session";
        return out;
    }
    // A history of 1,000 entries and more: no retention in between.
    if (!session.data("PUT", "/settings",
                      R"({"retentionPolicy":{"enabled":false,"rules":[],)"
                      R"("skipPinned":true,"evaluation":"anyMatch"}})")) {
        error = "cannot turn retention off";
        return out;
    }
    const auto first = zq_e2e::text_of_size(kLargeText, 1);
    const auto second = zq_e2e::text_of_size(kLargeText, 2);
    const auto third = zq_e2e::text_of_size(kLargeText, 3);
    auto seeded = daemon.control("POST", "/__control/clipboard/seed",
                                 json::serialize(json::object{{"count", kKept - 2}}));
    if (!seeded || seeded->status != 200) {
        error = "cannot seed the history";
        return out;
    }
    std::string first_id;
    for (const auto* text : {&first, &second}) {
        auto added = daemon.control("POST", "/__control/clipboard/capture",
                                    json::serialize(json::object{{"text", *text}}));
        if (!added || added->status != 200) {
            error = "cannot keep a large text";
            return out;
        }
        if (text == &first) first_id = std::string(json::parse(added->body).at("id").as_string());
    }
    auto kept = session.data("GET", "/clipboard/stats");
    out.kept = kept ? kept->at("totalItems").to_number<std::size_t>() : 0;

    HealthProber prober(daemon);
    const auto third_preview = preview_of(third);
    auto recorded = copy_until(display, third, [&] {
        auto top = session.top();
        return top && top->at("preview") == json::value(third_preview) &&
               top->at("sizeBytes").to_number<std::size_t>() == third.size();
    });
    if (!recorded) {
        error = "the new 32 MiB copy was not recorded within 60 s";
        return out;
    }
    out.record_ms = *recorded;
    auto repeated = copy_until(display, first, [&] {
        auto top = session.top();
        return top && top->at("preview") == json::value(preview_of(first));
    });
    if (!repeated) {
        error = "the repeat was not back on top within 60 s";
        return out;
    }
    out.repeat_ms = *repeated;
    prober.stop();
    out.health_worst_ms = prober.worst_ms();
    out.health_answers = prober.answers();
    if (prober.failed()) error = "a /health request failed";
    out.memory = zq_bench::memory_of(daemon.pid());

    auto top = session.top();
    out.repeat_kept_its_id = top && top->at("id") == json::value(first_id);
    auto stats = session.data("GET", "/clipboard/stats");
    out.entries_after = stats ? stats->at("totalItems").to_number<std::size_t>() : 0;
    if (auto listed = session.data("GET", "/clipboard/entries?limit=2");
        listed && listed->as_array().size() == 2) {
        const std::string id(listed->as_array()[1].at("id").as_string());
        auto detail = session.data("GET", "/clipboard/entries/" + id);
        out.new_copy_intact = detail && detail->at("content") == json::value(third);
    }

    auto median_ms = [&](const std::string& target) {
        std::vector<double> times;
        for (int i = 0; i < 5; ++i) {
            auto begin = Clock::now();
            if (!session.data("GET", target)) return -1.0;
            times.push_back(ms_since(begin));
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    };
    out.list_ms = median_ms("/clipboard/entries?limit=50");
    out.browse_ms = median_ms("/search/query?query=&limit=50");
    out.keyword_ms = median_ms("/search/query?query=zebra&limit=50");
    out.stats_ms = median_ms("/clipboard/stats");

    out.store_bytes = store_bytes(daemon.data_dir());
    if (!session.data("POST", "/clipboard/entries/clear")) {
        error = "Clear all failed";
        return out;
    }
    out.cleared_bytes = store_bytes(daemon.data_dir());
    return out;
}

}  // namespace fake_daemon::testing
