#pragma once
// A cancellation token that tasks can poll or await from any executor. Cancelling is thread-safe
// and idempotent; cancelling a token cancels its children too. A child made after its parent was
// cancelled starts out cancelled.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>

namespace zq_desktop::task_registry {

class CancellationToken {
  public:
    CancellationToken();

    void cancel() const;
    bool is_cancelled() const;
    CancellationToken child() const;

    // Completes once the token is cancelled (at once when it already is). The wait itself can be
    // abandoned by the usual Asio per-operation cancellation (for example losing a `||` race).
    boost::asio::awaitable<void> cancelled() const;

    // Runs `fn` once when the token is cancelled (at once when it already is). Returns an id for
    // `unsubscribe`.
    std::uint64_t subscribe(std::function<void()> fn) const;
    void unsubscribe(std::uint64_t id) const;

  private:
    struct Shared;
    explicit CancellationToken(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
};

}  // namespace zq_desktop::task_registry
