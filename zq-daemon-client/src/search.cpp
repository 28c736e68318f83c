#include "zq_daemon_client/search.hpp"

namespace zq_daemon_client::search {

boost::asio::awaitable<zq::Result<zq_daemon_contract::SearchQueryResultDto, DaemonClientError>>
search_query(const DaemonQueryClient& client, zq_daemon_contract::SearchQueryParams params) {
    auto payload = http::CallPayload::params(zq_daemon_contract::search_query_pairs(params));
    co_return co_await http::call_enveloped<zq_daemon_contract::SearchQueryResultDto>(
        client, http::Method::Get, "/search/query", std::move(payload));
}

}  // namespace zq_daemon_client::search
