#include "connection_table.hpp"

#include <sys/resource.h>

#include <algorithm>

namespace fake_daemon {

struct ConnectionTable::Entry {
    std::function<void()> close;
    Phase phase = Phase::FirstRequest;
    std::string holder;  // empty until it shows credentials
    bool listed = true;
    std::list<Handle>::iterator where;
};

std::size_t ConnectionTable::bound_for_descriptor_limit() {
    constexpr rlim_t kHeadroom = 64;
    constexpr rlim_t kMost = 1024;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kMost;
    if (limit.rlim_cur <= 2 * kHeadroom) return 16;
    return static_cast<std::size_t>(std::min(limit.rlim_cur - kHeadroom, kMost));
}

ConnectionTable::ConnectionTable(std::size_t bound) : bound_(std::max<std::size_t>(bound, 2)) {}

ConnectionTable::Handle ConnectionTable::add(std::function<void()> close) {
    auto entry = std::make_shared<Entry>();
    entry->close = std::move(close);
    entries_.push_back(entry);
    entry->where = std::prev(entries_.end());
    return entry;
}

void ConnectionTable::set_close(const Handle& entry, std::function<void()> close) {
    entry->close = std::move(close);
}

void ConnectionTable::remove(const Handle& entry) {
    if (!entry->listed) return;
    entry->listed = false;
    if (!entry->holder.empty()) {
        auto found = held_.find(entry->holder);
        if (found != held_.end() && --found->second == 0) held_.erase(found);
    }
    entries_.erase(entry->where);
}

void ConnectionTable::set_phase(const Handle& entry, Phase phase) {
    entry->phase = phase;
}

bool ConnectionTable::credentialed(const Handle& entry) {
    return !entry->holder.empty();
}

bool ConnectionTable::make_room_for(const Handle& entry, const std::string& holder) {
    if (entry->holder == holder) return true;
    auto found = held_.find(holder);
    if (found == held_.end() || found->second < share()) return true;
    auto idle = std::ranges::find_if(entries_, [&](const Handle& other) {
        return other != entry && other->holder == holder && other->phase == Phase::Idle;
    });
    if (idle == entries_.end()) return false;
    close(*idle);
    return true;
}

void ConnectionTable::hold(const Handle& entry, const std::string& holder) {
    if (entry->holder == holder || !entry->listed) return;
    if (!entry->holder.empty()) {
        auto found = held_.find(entry->holder);
        if (found != held_.end() && --found->second == 0) held_.erase(found);
    }
    entry->holder = holder;
    ++held_[holder];
}

bool ConnectionTable::close_one() {
    for (const auto& entry : entries_) {
        if (entry->holder.empty()) {
            close(entry);
            return true;
        }
    }
    // Every connection showed credentials: the holder with the most gives one up, never one in
    // the middle of a request.
    Handle chosen;
    std::size_t most = 0;
    for (const auto& entry : entries_) {
        if (entry->phase != Phase::Idle && entry->phase != Phase::WebSocket) continue;
        auto found = held_.find(entry->holder);
        const std::size_t count = found != held_.end() ? found->second : 0;
        if (count > most) {
            most = count;
            chosen = entry;
        }
    }
    if (!chosen) return false;
    close(chosen);
    return true;
}

void ConnectionTable::close_all() {
    while (!entries_.empty()) close(entries_.front());
}

void ConnectionTable::close(const Handle& entry) {
    // Off the list first: the connection's own clean-up, which closing may run, finds it gone.
    // `entry` may be the list's own handle, which remove() drops: hold one of our own.
    auto keep = entry;  // NOLINT(performance-unnecessary-copy-initialization)
    remove(keep);
    if (keep->close) keep->close();
}

}  // namespace fake_daemon
