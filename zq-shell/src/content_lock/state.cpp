#include "content_lock/state.hpp"

namespace zq_shell::commands::content_lock {

std::string_view status_name(ContentLockStatus status) {
    switch (status) {
        case ContentLockStatus::Locked:
            return "Locked";
        case ContentLockStatus::Unlocked:
            return "Unlocked";
        case ContentLockStatus::Unknown:
            return "Unknown";
    }
    return "Unknown";
}

ContentLockSnapshot ContentLockState::snapshot() const {
    std::lock_guard lock(mutex_);
    return {revision_, status_};
}

ContentLockStatus ContentLockState::write_if_unchanged(std::uint64_t expected,
                                                       ContentLockStatus next) {
    std::lock_guard lock(mutex_);
    if (revision_ == expected) {
        status_ = next;
        revision_ = expected + 1;
    }
    return status_;
}

std::uint64_t ContentLockState::write(ContentLockStatus next) {
    std::lock_guard lock(mutex_);
    status_ = next;
    return ++revision_;
}

}  // namespace zq_shell::commands::content_lock
