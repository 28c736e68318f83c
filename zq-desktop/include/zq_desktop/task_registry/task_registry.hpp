#pragma once
// The registry of the shell's long-running tasks: each is started under a name with a child of the
// registry's cancellation token, stops when that token is cancelled, and logs "Task completed" when
// it ends. The exit handler cancels the registry, which stops every tracked task.

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "zq_desktop/task_registry/cancellation.hpp"

namespace zq_desktop::task_registry {

class TaskRegistry {
  public:
    using TaskBody = std::function<boost::asio::awaitable<void>(CancellationToken)>;

    TaskRegistry() = default;
    TaskRegistry(const TaskRegistry&) = delete;
    TaskRegistry& operator=(const TaskRegistry&) = delete;

    // The registry's own token; copies handed to untracked tasks (the realtime bridge) end with it.
    CancellationToken token() const { return token_; }

    // Starts `body` on `executor` as a tracked task. The body receives a child token; should it
    // not return by itself once that token is cancelled, its pending operation is cancelled.
    void spawn(const boost::asio::any_io_executor& executor, std::string name, TaskBody body);

    // Cancels every tracked task. Harmless to call more than once.
    void cancel_all();

    // Names of the tracked tasks that have not ended yet.
    std::vector<std::string> running() const;

  private:
    // Shared with the running tasks, so a task that ends after the registry is gone is harmless.
    struct Tracked {
        std::mutex mutex;
        std::vector<std::pair<std::uint64_t, std::string>> running;
        std::uint64_t next_id = 0;
    };
    CancellationToken token_;
    std::shared_ptr<Tracked> tracked_ = std::make_shared<Tracked>();
};

}  // namespace zq_desktop::task_registry
