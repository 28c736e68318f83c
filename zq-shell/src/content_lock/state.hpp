#pragma once
// The shell's own content grant: whether any window may show clipboard content at all. It lives in
// this process only (never persisted), so the main window and the quick panel always agree.
//
// A status query reads the grant, talks to the daemon without holding the lock, then writes its
// decision only if nobody wrote in the meantime. The revision is what makes that check possible:
// an unlock that lands while a query waits for the daemon is never overwritten by the query's older
// decision.

#include <cstdint>
#include <mutex>
#include <string_view>

namespace zq_shell::commands::content_lock {

enum class ContentLockStatus : std::uint8_t {
    Locked = 0,    // the user must unlock before content is shown
    Unlocked = 1,  // the user or the auto-unlock setting allowed content
    Unknown = 2,   // not decided yet; the next status query decides from the daemon's settings
};

std::string_view status_name(ContentLockStatus status);

struct ContentLockSnapshot {
    std::uint64_t revision = 0;
    ContentLockStatus status = ContentLockStatus::Unknown;
    friend bool operator==(const ContentLockSnapshot&, const ContentLockSnapshot&) = default;
};

// One per process, registered as managed state. The lock guards two fields and is never held
// across a daemon request or any other suspension, so a plain mutex keeps every hold short.
class ContentLockState {
  public:
    ContentLockState() = default;
    ContentLockState(const ContentLockState&) = delete;
    ContentLockState& operator=(const ContentLockState&) = delete;

    ContentLockSnapshot snapshot() const;

    // Writes `next` and raises the revision, but only while the revision is still `expected`.
    // Returns the status in place afterwards: `next` when written, else what the other writer left.
    ContentLockStatus write_if_unchanged(std::uint64_t expected, ContentLockStatus next);

    // Writes `next` whatever happened before and raises the revision; returns the new revision.
    std::uint64_t write(ContentLockStatus next);

  private:
    mutable std::mutex mutex_;
    std::uint64_t revision_ = 0;
    ContentLockStatus status_ = ContentLockStatus::Unknown;
};

}  // namespace zq_shell::commands::content_lock
