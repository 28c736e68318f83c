#include "app/connectivity.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/json.hpp>
#include <zq_observability/log.hpp>

namespace zq_shell::app {

namespace log = zq_observability::log;
namespace asio = boost::asio;
using namespace asio::experimental::awaitable_operators;

const char* reason_text(ConnectivityReason reason) {
    switch (reason) {
        case ConnectivityReason::foreground:
            return "foreground";
        case ConnectivityReason::system_wake:
            return "system_wake";
        case ConnectivityReason::network_changed:
            return "network_changed";
    }
    return "foreground";
}

asio::awaitable<zq::Status<zq_daemon_client::DaemonClientError>> send_connectivity_opportunity(
    const zq_daemon_client::DaemonQueryClient& client, ConnectivityReason reason) {
    namespace http = zq_daemon_client::http;
    auto body = boost::json::serialize(boost::json::object{{"reason", reason_text(reason)}});
    co_return co_await http::call_status_only(client, http::Method::Post, "/presence/opportunity",
                                              http::CallPayload::json(std::move(body)));
}

namespace {
asio::awaitable<void> notify(std::shared_ptr<const zq_daemon_client::DaemonQueryClient> client,
                             ConnectivityReason reason, std::chrono::milliseconds limit) {
    asio::steady_timer deadline(co_await asio::this_coro::executor, limit);
    // Whichever finishes first wins; the other is cancelled (an unfinished request is abandoned).
    auto outcome = co_await (send_connectivity_opportunity(*client, reason) ||
                             deadline.async_wait(asio::use_awaitable));
    const bool delivered = outcome.index() == 0 && std::get<0>(outcome).has_value();
    if (!delivered)
        log::debug("zq_shell::run", "foreground connectivity opportunity could not be delivered");
}
}  // namespace

void notify_connectivity_opportunity(
    const asio::any_io_executor& executor,
    std::shared_ptr<const zq_daemon_client::DaemonQueryClient> client, ConnectivityReason reason,
    std::chrono::milliseconds limit) {
    if (!client) return;
    asio::co_spawn(executor, notify(std::move(client), reason, limit), asio::detached);
}

}  // namespace zq_shell::app
