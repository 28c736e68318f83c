#pragma once
// GET "/search/query": browsing and searching the history.

#include <boost/asio/awaitable.hpp>
#include <zq/result.hpp>
#include <zq_daemon_contract/search.hpp>

#include "zq_daemon_client/http/query.hpp"

namespace zq_daemon_client::search {

boost::asio::awaitable<zq::Result<zq_daemon_contract::SearchQueryResultDto, DaemonClientError>>
search_query(const DaemonQueryClient& client, zq_daemon_contract::SearchQueryParams params);

}  // namespace zq_daemon_client::search
