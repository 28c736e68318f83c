#include "zq_desktop/daemon_recovery/requests.hpp"

#include "zq_daemon_process/diag.hpp"

namespace zq_desktop::daemon_recovery {
namespace asio = boost::asio;
namespace diag = zq_daemon_process::diag;
using zq_daemon_client::http::Method;

namespace {

constexpr const char* kTarget = "zq_desktop::daemon_recovery";

void note(diag::Level level, const std::string& span, std::string message,
          boost::json::object fields = {}) {
    diag::log(level, kTarget, std::move(message), std::move(fields), span);
}

}  // namespace

asio::awaitable<zq::Result<bool, DaemonClientError>> unlock_encryption_via_daemon(
    const DaemonQueryClient& client) {
    auto document = co_await zq_daemon_client::http::call_enveloped_document(client, Method::Post,
                                                                             "/encryption/unlock");
    if (!document) co_return zq::fail(std::move(document).error());
    const auto& data = document->root;
    if (data.is_object()) {
        if (const auto* success = data.get_object().if_contains("success");
            success != nullptr && success->is_bool()) {
            co_return success->get_bool();
        }
    }
    co_return true;
}

asio::awaitable<zq::Status<DaemonClientError>> retry_daemon_lifecycle(
    const DaemonQueryClient& client) {
    co_return co_await zq_daemon_client::http::call_status_only(client, Method::Post,
                                                                "/lifecycle/retry");
}

asio::awaitable<void> recover_after_daemon_restart(
    zq_daemon_client::SharedConnectionState connection) {
    auto client = DaemonQueryClient::create(std::move(connection));
    if (!client) {
        note(diag::Level::Warn, {}, "failed to build local daemon recovery client",
             {{"error", client.error()},
              {"error_kind", "daemon_client_build_failed"},
              {"retryable", false}});
        co_return;
    }
    auto unlocked = co_await unlock_encryption_via_daemon(*client);
    if (!unlocked) {
        note(diag::Level::Warn, {}, "post-restart keyring unlock failed",
             {{"error", unlocked.error().display()}});
    } else if (*unlocked) {
        note(diag::Level::Info, {}, "encryption re-unlocked after daemon restart");
    } else {
        note(diag::Level::Info, {}, "encryption not initialized or keyring miss after restart");
    }
    auto retried = co_await retry_daemon_lifecycle(*client);
    if (retried) {
        note(diag::Level::Info, {}, "post-restart lifecycle boot completed");
    } else {
        note(diag::Level::Warn, {}, "post-restart lifecycle retry failed",
             {{"error", retried.error().display()}});
    }
}

asio::awaitable<void> recover_after_cold_launch(zq_daemon_client::SharedConnectionState connection,
                                                std::string span) {
    auto client = DaemonQueryClient::create(std::move(connection));
    if (!client) {
        note(diag::Level::Warn, span, "failed to build local daemon recovery client",
             {{"error", client.error()},
              {"error_kind", "daemon_client_build_failed"},
              {"retryable", false}});
        co_return;
    }
    auto unlocked = co_await unlock_encryption_via_daemon(*client);
    if (!unlocked) {
        note(diag::Level::Warn, span,
             "daemon auto-unlock failed; user will need to enter passphrase via Unlock modal",
             {{"error", unlocked.error().display()}});
        co_return;
    }
    if (!*unlocked) {
        note(diag::Level::Info, span,
             "encryption not initialized or keyring miss; skip auto-unlock");
        co_return;
    }
    note(diag::Level::Info, span, "encryption auto-unlocked via daemon");
    // The lifecycle boot needs the unlocked content; without it the daemon would only fail again.
    auto retried = co_await retry_daemon_lifecycle(*client);
    if (retried) {
        note(diag::Level::Info, span, "daemon lifecycle boot completed");
    } else {
        note(diag::Level::Warn, span, "daemon lifecycle retry failed",
             {{"error", retried.error().display()}});
    }
}

}  // namespace zq_desktop::daemon_recovery
