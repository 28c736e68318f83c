#pragma once
// The server's open connections, oldest first, with what each is doing and whose credentials it
// last showed: what decides which one goes when there are too many. No client can crowd out the
// others: one holder (a session token, or the bearer token) keeps at most half of the bound, and
// at the bound room is made from the connections of strangers first, then from whoever holds the
// most. The HTTP library stays out: the server closes a connection through a function it gives.

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

namespace fake_daemon {

class ConnectionTable {
  public:
    enum class Phase {
        FirstRequest,  // waiting for its first request
        Busy,          // reading a request, working on it or answering it
        Idle,          // kept alive, waiting for its next request
        WebSocket,     // upgraded
    };
    struct Entry;
    using Handle = std::shared_ptr<Entry>;

    // The bound for the process's descriptor limit: below it, leaving room for the history
    // store, the log files and the clipboard's display connection; at most 1,024.
    static std::size_t bound_for_descriptor_limit();

    explicit ConnectionTable(std::size_t bound);

    std::size_t bound() const { return bound_; }
    // What one holder may keep open at once: half of the bound.
    std::size_t share() const { return bound_ / 2; }
    std::size_t size() const { return entries_.size(); }
    bool full() const { return entries_.size() >= bound_; }

    // A new connection, which `close` closes (the server may replace it, once upgraded).
    Handle add(std::function<void()> close);
    void set_close(const Handle& entry, std::function<void()> close);
    // Called when the connection ends, however it ends; closing it here first is fine.
    void remove(const Handle& entry);
    void set_phase(const Handle& entry, Phase phase);

    // Whether the connection may be counted as `holder`'s: yes when it already is, or when the
    // holder has room under its share, made if need be by closing its oldest idle connection.
    // No when the holder has its share and none of it is idle.
    bool make_room_for(const Handle& entry, const std::string& holder);
    // Counts the connection as `holder`'s from now on. It has shown credentials for good.
    void hold(const Handle& entry, const std::string& holder);
    // Whether it ever showed credentials.
    static bool credentialed(const Handle& entry);

    // Closes one connection to make room for a newcomer: the oldest that never showed
    // credentials, else the oldest idle or WebSocket connection of whoever holds the most.
    // False when there is none to close.
    bool close_one();
    void close_all();

  private:
    void close(const Handle& entry);

    std::size_t bound_;
    std::list<Handle> entries_;
    std::unordered_map<std::string, std::size_t> held_;
};

}  // namespace fake_daemon
