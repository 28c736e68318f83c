#pragma once
// GET and PUT "/settings" through the request pipeline.

#include <boost/asio/awaitable.hpp>
#include <zq/result.hpp>
#include <zq_daemon_contract/settings.hpp>
#include <zq_daemon_contract/settings_patch.hpp>

#include "zq_daemon_client/http/query.hpp"

namespace zq_daemon_client::http {

boost::asio::awaitable<zq::Result<zq_daemon_contract::SettingsDto, DaemonClientError>>
fetch_daemon_settings(const DaemonQueryClient& client);

// Sends the patch; `success` false in the reply is a result, not an error.
boost::asio::awaitable<zq::Result<zq_daemon_contract::SettingsUpdateResultDto, DaemonClientError>>
update_daemon_settings(const DaemonQueryClient& client, zq_daemon_contract::SettingsPatchDto patch);

}  // namespace zq_daemon_client::http
