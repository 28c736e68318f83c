#pragma once
// In-memory selections for tests: the clipboard answers from a script, and offers of the primary
// selection are recorded.

#include <mutex>
#include <vector>

#include "zq_platform/selection.hpp"

namespace zq_platform {

class FakeTextSelections : public TextSelections {
  public:
    zq::Result<std::optional<std::string>, std::string> clipboard_text() override {
        std::lock_guard lock(mutex_);
        return clipboard_;
    }
    zq::Status<std::string> offer_primary(std::string text) override {
        std::lock_guard lock(mutex_);
        if (!primary_answer_) return primary_answer_;
        primary_offers_.push_back(std::move(text));
        return zq::ok();
    }

    // What clipboard_text answers from now on.
    void set_clipboard(zq::Result<std::optional<std::string>, std::string> answer) {
        std::lock_guard lock(mutex_);
        clipboard_ = std::move(answer);
    }
    // What offer_primary answers from now on; an offer that fails is not recorded.
    void set_primary_answer(zq::Status<std::string> answer) {
        std::lock_guard lock(mutex_);
        primary_answer_ = std::move(answer);
    }
    std::vector<std::string> primary_offers() const {
        std::lock_guard lock(mutex_);
        return primary_offers_;
    }

  private:
    mutable std::mutex mutex_;
    zq::Result<std::optional<std::string>, std::string> clipboard_ = std::optional<std::string>{};
    zq::Status<std::string> primary_answer_ = zq::ok();
    std::vector<std::string> primary_offers_;
};

}  // namespace zq_platform
