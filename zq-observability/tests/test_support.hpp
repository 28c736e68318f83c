#pragma once
// Shared helpers (temporary folders come from zq-testing): an injectable environment, a manual
// clock and an in-memory line sink that can be awaited with a deadline.

#include <boost/json.hpp>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "zq_observability/writer.hpp"
#include "zq_platform/app_dirs.hpp"
#include "zq_testing/files.hpp"
#include "zq_testing/temp_folder.hpp"

namespace zq_observability::testing {

using zq_testing::read_text;
using zq_testing::TempFolder;

inline zq_platform::EnvReader env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

inline std::chrono::system_clock::time_point utc(int y, unsigned m, unsigned d, int hour = 0,
                                                 int minute = 0, int second = 0, int millis = 0) {
    using namespace std::chrono;
    return sys_days{year{y} / month{m} / day{d}} + hours{hour} + minutes{minute} + seconds{second} +
           milliseconds{millis};
}

// A clock the test moves by hand; safe to read from the writer's thread.
class ManualClock {
  public:
    explicit ManualClock(std::chrono::system_clock::time_point now) : now_(now) {}
    void set(std::chrono::system_clock::time_point now) {
        std::lock_guard lock(mutex_);
        now_ = now;
    }
    std::chrono::system_clock::time_point now() const {
        std::lock_guard lock(mutex_);
        return now_;
    }
    Clock as_clock() {
        return [this] { return now(); };
    }

  private:
    mutable std::mutex mutex_;
    std::chrono::system_clock::time_point now_;
};

// Collects written chunks; can be awaited.
class MemorySink final : public LineSink {
  public:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::string text;
    };
    explicit MemorySink(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::error_code write(std::string_view chunk) override {
        {
            std::lock_guard lock(shared_->mutex);
            shared_->text += chunk;
        }
        shared_->changed.notify_all();
        return {};
    }

  private:
    std::shared_ptr<Shared> shared_;
};

inline std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The keys of a JSON object line, in the order they appear.
inline std::vector<std::string> keys_in_order(const std::string& line) {
    boost::json::stream_parser parser;
    parser.write(line);
    auto object = parser.release().as_object();
    std::vector<std::string> keys;
    for (const auto& member : object) keys.emplace_back(member.key());
    return keys;
}

inline boost::json::object parse_object(const std::string& line) {
    return boost::json::parse(line).as_object();
}

}  // namespace zq_observability::testing
