#pragma once
// An analytics sink that keeps what it was given, in order, as the daemon would receive it.

#include <boost/json/serialize.hpp>
#include <mutex>
#include <string>
#include <vector>

#include "updater/analytics.hpp"

class RecordingSink : public zq_shell::updater::AnalyticsSink {
  public:
    void capture(zq_shell::updater::AnalyticsEvent event) override {
        std::lock_guard lock(mutex_);
        const auto id = zq_shell::updater::event_id(event);
        auto request = zq_shell::updater::capture_ui_event_request(std::move(event));
        // Events that are never forwarded are kept by name.
        events_.push_back(request ? boost::json::serialize(*request)
                                  : std::string(zq_shell::updater::wire_name(id)));
    }
    void identify(zq_shell::updater::IdentifyRecord) override {}
    void group(zq_shell::updater::GroupRecord) override {}

    std::vector<std::string> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};
