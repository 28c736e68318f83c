#pragma once
// Captures the process's log lines while installed as the default pipeline, so a test checks what
// was logged without reading files or the terminal.

#include <boost/json.hpp>
#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <zq_observability/pipeline.hpp>

namespace zq_testing {

// The console lines (human-readable, ANSI colours removed) of every event `filter` lets through.
class LogCapture {
  public:
    explicit LogCapture(const std::string& filter = "trace");
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture();

    // False when another pipeline was installed already; the capture then sees nothing.
    bool installed() const { return installed_; }

    std::vector<std::string> lines() const;
    // Lines holding every one of the given texts.
    std::vector<std::string> matching(std::initializer_list<std::string_view> texts) const;
    bool logged(std::initializer_list<std::string_view> texts) const;
    // How many lines hold `text`.
    std::size_t count(std::string_view text) const;
    // Index of the first line holding `text`, or -1.
    int index_of(std::string_view text) const;
    void clear();

  private:
    struct Lines;
    std::shared_ptr<Lines> lines_;
    std::shared_ptr<const zq_observability::Pipeline> pipeline_;
    bool installed_ = false;
};

// The file lines (JSON objects) of every event `filter` lets through, which a test can await with
// a deadline, so asynchronous behaviour is observed without sleeping.
class JsonLogCapture {
  public:
    using Predicate = std::function<bool(const boost::json::object&)>;

    explicit JsonLogCapture(const std::string& filter = "trace");
    JsonLogCapture(const JsonLogCapture&) = delete;
    JsonLogCapture& operator=(const JsonLogCapture&) = delete;
    ~JsonLogCapture();

    bool installed() const { return installed_; }
    // Why installing failed; empty when it did not.
    const std::string& install_error() const { return install_error_; }

    // Every event so far.
    std::vector<boost::json::object> events() const;
    std::vector<boost::json::object> with_event(const std::string& code) const;

    // Waits until `count` events satisfy `match`; returns whether they arrived in time.
    bool wait_for(const Predicate& match, std::size_t count = 1,
                  std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    bool wait_for_event(const std::string& code, std::size_t count = 1,
                        std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // A field as text: strings as they are, other values as JSON; empty when absent.
    static std::string field(const boost::json::object& event, const char* name);

  private:
    struct Events;
    std::shared_ptr<Events> events_;
    std::shared_ptr<zq_observability::NonBlockingWriter> writer_;
    std::shared_ptr<const zq_observability::Pipeline> pipeline_;
    bool installed_ = false;
    std::string install_error_;
};

}  // namespace zq_testing
