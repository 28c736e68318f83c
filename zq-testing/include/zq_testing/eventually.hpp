#pragma once
// Waits for a condition that publishes no event of its own (another process's files, a window
// another thread maps) by checking it again and again until a deadline.

#include <chrono>
#include <functional>

namespace zq_testing {

// True as soon as `condition` holds; false once `limit` has passed without it holding. `interval`
// is the pause between checks (zero yields the thread instead).
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(10),
                std::chrono::milliseconds interval = std::chrono::milliseconds(10));

}  // namespace zq_testing
