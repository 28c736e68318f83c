#include "zq_desktop/task_registry/task_registry.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>

#include "zq_daemon_process/diag.hpp"

namespace zq_desktop::task_registry {
namespace diag = zq_daemon_process::diag;

void TaskRegistry::spawn(const boost::asio::any_io_executor& executor, std::string name,
                         TaskBody body) {
    std::uint64_t id;
    {
        std::lock_guard lock(tracked_->mutex);
        id = tracked_->next_id++;
        tracked_->running.emplace_back(id, name);
    }
    CancellationToken child = token_.child();
    auto run = [tracked = tracked_, id, name, child,
                body = std::move(body)]() -> boost::asio::awaitable<void> {
        using namespace boost::asio::experimental::awaitable_operators;
        try {
            co_await (body(child) || child.cancelled());
        } catch (...) {
            // A task that fails ends like any other; the failure is its own business to log.
        }
        {
            std::lock_guard lock(tracked->mutex);
            std::erase_if(tracked->running, [id](const auto& entry) { return entry.first == id; });
        }
        diag::log(diag::Level::Debug, "zq_desktop::task_registry", "Task completed",
                  {{"task", name}});
    };
    boost::asio::co_spawn(executor, std::move(run), boost::asio::detached);
}

void TaskRegistry::cancel_all() {
    token_.cancel();
}

std::vector<std::string> TaskRegistry::running() const {
    std::lock_guard lock(tracked_->mutex);
    std::vector<std::string> names;
    for (const auto& [id, name] : tracked_->running) names.push_back(name);
    return names;
}

}  // namespace zq_desktop::task_registry
