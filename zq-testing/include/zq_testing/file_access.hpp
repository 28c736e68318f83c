#pragma once
// File permissions as an ordinary user meets them, even when the tests run as root (as CI does):
// root's CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH would read a mode-000 file regardless.

#include <string>

namespace zq_testing {

// While alive, the calling thread, and every thread it starts meanwhile, lacks CAP_DAC_OVERRIDE
// and CAP_DAC_READ_SEARCH in its effective set; they come back when it goes (they stay
// permitted). Capabilities belong to a thread, so the code under test must run on this thread or
// on one started from it while the guard is alive.
class WithoutFileAccessOverride {
  public:
    WithoutFileAccessOverride();
    ~WithoutFileAccessOverride();
    WithoutFileAccessOverride(const WithoutFileAccessOverride&) = delete;
    WithoutFileAccessOverride& operator=(const WithoutFileAccessOverride&) = delete;

    // Empty when the capabilities are off now; otherwise why they could not be dropped.
    const std::string& failure() const { return failure_; }

  private:
    std::string failure_;
    bool dropped_ = false;
    unsigned saved_effective_[2] = {0, 0};
};

}  // namespace zq_testing
