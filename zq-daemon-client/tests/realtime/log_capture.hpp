#pragma once
// Captures the process's log events as parsed JSON objects and lets a test await one with a
// deadline, so that asynchronous behaviour is observed without sleeping.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>
#include <zq_observability/filter.hpp>
#include <zq_observability/pipeline.hpp>
#include <zq_observability/writer.hpp>

namespace zq_daemon_client::ws_bridge::testing {

class LogCapture {
  public:
    using Predicate = std::function<bool(const boost::json::object&)>;

    explicit LogCapture(const std::string& filter = "zq_daemon_client=debug,zq_shell=debug") {
        writer_ =
            std::make_shared<zq_observability::NonBlockingWriter>(std::make_unique<Sink>(shared_));
        pipeline_ =
            std::make_shared<const zq_observability::Pipeline>(zq_observability::PipelineConfig{
                zq_observability::Filter(), *zq_observability::Filter::parse(filter), nullptr,
                writer_});
        auto installed = zq_observability::install_default(pipeline_);
        EXPECT_TRUE(installed) << (installed ? "" : installed.error());
    }
    ~LogCapture() {
        zq_observability::uninstall_default(pipeline_.get());
        writer_->shutdown();
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every event so far.
    std::vector<boost::json::object> events() {
        std::lock_guard lock(shared_->mutex);
        return shared_->events;
    }
    std::vector<boost::json::object> with_event(const std::string& code) {
        std::vector<boost::json::object> out;
        for (auto& e : events())
            if (field(e, "event") == code) out.push_back(e);
        return out;
    }

    // Waits until `count` events satisfy `match`; returns whether they arrived in time.
    bool wait_for(const Predicate& match, std::size_t count = 1,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(shared_->mutex);
        return shared_->changed.wait_for(lock, limit, [&] {
            std::size_t n = 0;
            for (const auto& e : shared_->events)
                if (match(e)) ++n;
            return n >= count;
        });
    }
    bool wait_for_event(const std::string& code, std::size_t count = 1,
                        std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        return wait_for([&](const boost::json::object& e) { return field(e, "event") == code; },
                        count, limit);
    }

    static std::string field(const boost::json::object& e, const char* name) {
        auto it = e.find(name);
        if (it == e.end()) return {};
        if (it->value().is_string()) return std::string(it->value().get_string());
        return boost::json::serialize(it->value());
    }

  private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        std::string partial;
        std::vector<boost::json::object> events;
    };
    class Sink final : public zq_observability::LineSink {
      public:
        explicit Sink(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
        std::error_code write(std::string_view chunk) override {
            {
                std::lock_guard lock(shared_->mutex);
                shared_->partial += chunk;
                std::size_t start = 0;
                for (;;) {
                    auto end = shared_->partial.find('\n', start);
                    if (end == std::string::npos) break;
                    auto line = shared_->partial.substr(start, end - start);
                    start = end + 1;
                    boost::system::error_code ec;
                    auto value = boost::json::parse(line, ec);
                    if (!ec && value.is_object()) shared_->events.push_back(value.as_object());
                }
                shared_->partial.erase(0, start);
            }
            shared_->changed.notify_all();
            return {};
        }

      private:
        std::shared_ptr<Shared> shared_;
    };

    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::shared_ptr<zq_observability::NonBlockingWriter> writer_;
    std::shared_ptr<const zq_observability::Pipeline> pipeline_;
};

}  // namespace zq_daemon_client::ws_bridge::testing
