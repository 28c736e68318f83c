#include "zq_desktop/startup/daemon_calls.hpp"

#include <zq_daemon_client/clipboard.hpp>
#include <zq_daemon_client/http/settings.hpp>
#include <zq_daemon_client/queries.hpp>
#include <zq_daemon_client/search.hpp>

namespace zq_desktop::startup {
namespace asio = boost::asio;
namespace contract = zq_daemon_contract;

asio::awaitable<zq::Result<StartupSettings, std::string>> fetch_startup_settings(
    const zq_daemon_client::DaemonQueryClient& client) {
    using R = zq::Result<StartupSettings, std::string>;
    auto settings = co_await zq_daemon_client::http::fetch_daemon_settings(client);
    if (!settings) co_return R(zq::fail(settings.error().display()));
    StartupSettings out;
    out.startup_mode = std::string(contract::wire_name(settings->general.startup_mode));
    out.restore_last_entry_on_startup = settings->general.restore_last_entry_on_startup;
    co_return R(std::move(out));
}

asio::awaitable<zq::Result<contract::api::dto::encryption::EncryptionStateResponse, std::string>>
fetch_encryption_state(const zq_daemon_client::DaemonQueryClient& client) {
    using R = zq::Result<contract::api::dto::encryption::EncryptionStateResponse, std::string>;
    auto state = co_await zq_daemon_client::fetch_encryption_state(client);
    if (!state) co_return R(zq::fail(state.error().display()));
    co_return R(*state);
}

asio::awaitable<zq::Result<std::optional<std::string>, std::string>> newest_entry_id(
    const zq_daemon_client::DaemonQueryClient& client) {
    using R = zq::Result<std::optional<std::string>, std::string>;
    // An unfiltered browse: the daemon lists the most recent entry first.
    contract::SearchQueryParams params;
    params.limit = 1;
    params.offset = 0;
    auto found = co_await zq_daemon_client::search::search_query(client, std::move(params));
    if (!found) co_return R(zq::fail(found.error().display()));
    if (found->items.empty()) co_return R(std::optional<std::string>{});
    co_return R(std::optional<std::string>(found->items.front().entry_id));
}

asio::awaitable<zq::Status<std::string>> capture_current_clipboard(
    const zq_daemon_client::DaemonQueryClient& client) {
    auto reply = co_await zq_daemon_client::clipboard::capture_current_clipboard(client);
    if (!reply) co_return zq::Status<std::string>(zq::fail(reply.error().display()));
    co_return zq::Status<std::string>(zq::ok());
}

asio::awaitable<zq::Status<std::string>> restore_clipboard_entry(
    const zq_daemon_client::DaemonQueryClient& client, const std::string& entry_id) {
    auto reply = co_await zq_daemon_client::clipboard::restore_clipboard_entry(client, entry_id);
    if (!reply) co_return zq::Status<std::string>(zq::fail(reply.error().display()));
    co_return zq::Status<std::string>(zq::ok());
}

}  // namespace zq_desktop::startup
