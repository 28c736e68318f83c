#pragma once
// In-memory keyboard for tests: records synthesised events and answers key state from a script.

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "zq_platform/input.hpp"

namespace zq_platform {

class FakeKeySynthesizer : public KeySynthesizer {
  public:
    std::size_t send_keys(std::span<const VirtualKeyEvent> events) override;
    std::size_t send_unicode(std::span<const UnicodeKeyEvent> events) override;
    bool is_key_down(VirtualKey key) override;

    // Delivers at most this many events per call from now on (none: all).
    void limit_delivery(std::optional<std::size_t> limit);
    // Answers for is_key_down: called with the key each time it is asked.
    void set_key_state(std::function<bool(VirtualKey)> state);

    std::vector<std::vector<VirtualKeyEvent>> key_batches() const;
    std::vector<std::vector<UnicodeKeyEvent>> unicode_batches() const;

  private:
    mutable std::mutex mutex_;
    std::optional<std::size_t> limit_;
    std::function<bool(VirtualKey)> key_state_;
    std::vector<std::vector<VirtualKeyEvent>> key_batches_;
    std::vector<std::vector<UnicodeKeyEvent>> unicode_batches_;
};

}  // namespace zq_platform
