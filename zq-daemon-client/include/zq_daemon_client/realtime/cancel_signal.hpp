#pragma once
// The bridge's view of "the application is exiting": a thread-safe, one-way flag with callbacks.
// The shell ties it to its task registry's token; tests and benchmarks cancel it by hand.

#include <cstdint>
#include <functional>
#include <memory>

namespace zq_daemon_client::ws_bridge {

class CancelSignal {
  public:
    CancelSignal();

    // Idempotent; runs every subscribed callback once, on the calling thread, outside any lock.
    void cancel() const;
    bool is_cancelled() const;

    // Runs `fn` once when cancelled (at once, on this thread, when already cancelled; the id is
    // then 0). Callbacks must be quick and must not call back into this signal's subscriptions.
    std::uint64_t subscribe(std::function<void()> fn) const;
    void unsubscribe(std::uint64_t id) const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// Subscribes for the lifetime of the object.
class CancelSubscription {
  public:
    CancelSubscription(CancelSignal signal, std::function<void()> fn)
        : signal_(std::move(signal)), id_(signal_.subscribe(std::move(fn))) {}
    ~CancelSubscription() { signal_.unsubscribe(id_); }
    CancelSubscription(const CancelSubscription&) = delete;
    CancelSubscription& operator=(const CancelSubscription&) = delete;

  private:
    CancelSignal signal_;
    std::uint64_t id_;
};

}  // namespace zq_daemon_client::ws_bridge
