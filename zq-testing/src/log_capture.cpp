#include "zq_testing/log_capture.hpp"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <utility>
#include <zq_observability/filter.hpp>
#include <zq_observability/writer.hpp>

namespace zq_testing {
namespace obs = zq_observability;

namespace {

bool holds_all(const std::string& line, std::initializer_list<std::string_view> texts) {
    return std::ranges::all_of(
        texts, [&line](std::string_view text) { return line.find(text) != std::string::npos; });
}

obs::Filter parse_filter(const std::string& filter) {
    auto parsed = obs::Filter::parse(filter);
    if (!parsed) throw std::invalid_argument("not a log filter: \"" + filter + "\"");
    return *parsed;
}

}  // namespace

// Shared with the console callback, which may run on any thread that logs.
struct LogCapture::Lines {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture(const std::string& filter) : lines_(std::make_shared<Lines>()) {
    obs::PipelineConfig config;
    config.console_filter = parse_filter(filter);
    config.file_filter = obs::silent_filter();
    config.console = [lines = lines_](std::string_view line) {
        static const std::regex ansi("\x1b\\[[0-9;]*m");
        auto plain = std::regex_replace(std::string(line), ansi, "");
        std::lock_guard lock(lines->mutex);
        lines->lines.push_back(std::move(plain));
    };
    pipeline_ = std::make_shared<const obs::Pipeline>(std::move(config));
    installed_ = static_cast<bool>(obs::install_default(pipeline_));
}

LogCapture::~LogCapture() {
    obs::uninstall_default(pipeline_.get());
}

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(lines_->mutex);
    return lines_->lines;
}

std::vector<std::string> LogCapture::matching(std::initializer_list<std::string_view> texts) const {
    std::vector<std::string> out;
    for (auto& line : lines())
        if (holds_all(line, texts)) out.push_back(std::move(line));
    return out;
}

bool LogCapture::logged(std::initializer_list<std::string_view> texts) const {
    std::lock_guard lock(lines_->mutex);
    return std::ranges::any_of(lines_->lines,
                               [texts](const std::string& line) { return holds_all(line, texts); });
}

std::size_t LogCapture::count(std::string_view text) const {
    std::lock_guard lock(lines_->mutex);
    std::size_t n = 0;
    for (const auto& line : lines_->lines)
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

int LogCapture::index_of(std::string_view text) const {
    std::lock_guard lock(lines_->mutex);
    for (std::size_t i = 0; i < lines_->lines.size(); ++i)
        if (lines_->lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    return -1;
}

void LogCapture::clear() {
    std::lock_guard lock(lines_->mutex);
    lines_->lines.clear();
}

// Shared with the writer's thread, which hands over chunks that may split a line.
struct JsonLogCapture::Events {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::string partial;
    std::vector<boost::json::object> events;
};

namespace {

class EventSink final : public obs::LineSink {
  public:
    using Append = std::function<void(std::string_view)>;
    explicit EventSink(Append append) : append_(std::move(append)) {}
    std::error_code write(std::string_view chunk) override {
        append_(chunk);
        return {};
    }

  private:
    Append append_;
};

}  // namespace

JsonLogCapture::JsonLogCapture(const std::string& filter) : events_(std::make_shared<Events>()) {
    auto append = [events = events_](std::string_view chunk) {
        {
            std::lock_guard lock(events->mutex);
            events->partial += chunk;
            std::size_t start = 0;
            for (auto end = events->partial.find('\n'); end != std::string::npos;
                 end = events->partial.find('\n', start)) {
                boost::system::error_code ec;
                auto value = boost::json::parse(
                    std::string_view(events->partial).substr(start, end - start), ec);
                if (!ec && value.is_object()) events->events.push_back(value.as_object());
                start = end + 1;
            }
            events->partial.erase(0, start);
        }
        events->changed.notify_all();
    };
    writer_ = std::make_shared<obs::NonBlockingWriter>(std::make_unique<EventSink>(append));
    pipeline_ = std::make_shared<const obs::Pipeline>(
        obs::PipelineConfig{obs::Filter(), parse_filter(filter), nullptr, writer_});
    auto installed = obs::install_default(pipeline_);
    installed_ = static_cast<bool>(installed);
    if (!installed) install_error_ = installed.error();
}

JsonLogCapture::~JsonLogCapture() {
    obs::uninstall_default(pipeline_.get());
    writer_->shutdown();
}

std::vector<boost::json::object> JsonLogCapture::events() const {
    std::lock_guard lock(events_->mutex);
    return events_->events;
}

std::vector<boost::json::object> JsonLogCapture::with_event(const std::string& code) const {
    std::vector<boost::json::object> out;
    for (auto& event : events())
        if (field(event, "event") == code) out.push_back(std::move(event));
    return out;
}

bool JsonLogCapture::wait_for(const Predicate& match, std::size_t count,
                              std::chrono::milliseconds limit) const {
    std::unique_lock lock(events_->mutex);
    return events_->changed.wait_for(lock, limit, [&] {
        std::size_t n = 0;
        for (const auto& event : events_->events)
            if (match(event)) ++n;
        return n >= count;
    });
}

bool JsonLogCapture::wait_for_event(const std::string& code, std::size_t count,
                                    std::chrono::milliseconds limit) const {
    return wait_for([&](const boost::json::object& event) { return field(event, "event") == code; },
                    count, limit);
}

std::string JsonLogCapture::field(const boost::json::object& event, const char* name) {
    auto it = event.find(name);
    if (it == event.end()) return {};
    if (it->value().is_string()) return std::string(it->value().get_string());
    return boost::json::serialize(it->value());
}

}  // namespace zq_testing
