#include "zq_desktop/daemon_probe/probe_client.hpp"

#include <chrono>
#include <mutex>

#include "zq_daemon_client/http/transport.hpp"
#include "zq_daemon_client/probe.hpp"

namespace zq_desktop::daemon_probe {
namespace asio = boost::asio;
namespace http = zq_daemon_client::http;
using zq_daemon_process::ErrorKind;

namespace {

ChainedError from_http_error(const http::HttpError& e) {
    switch (e.kind) {
        case http::HttpError::Kind::Connect:
            return ChainedError(e.message, ErrorKind::HttpConnect);
        case http::HttpError::Kind::Timeout:
            return ChainedError(e.message, ErrorKind::HttpTimeout);
        case http::HttpError::Kind::Body:
            return ChainedError(e.message, ErrorKind::HttpBody);
        case http::HttpError::Kind::Io:
            return ChainedError(e.message, ErrorKind::Io, e.code);
        default:
            return ChainedError(e.message);
    }
}

class DaemonHttpProbeClient final : public ProbeHttpClient {
  public:
    explicit DaemonHttpProbeClient(std::shared_ptr<http::HttpClient> client)
        : client_(std::move(client)) {}

    asio::awaitable<zq::Result<HttpReply, ChainedError>> get(std::string url,
                                                             HttpHeaders headers) override {
        http::HttpRequest request;
        request.method = http::Method::Get;
        request.url = std::move(url);
        request.headers = std::move(headers);
        auto response = co_await client_->send(std::move(request));
        if (!response) co_return zq::fail(from_http_error(response.error()));
        if (response->body_error) {
            co_return zq::fail(ChainedError("error decoding response body", ErrorKind::HttpBody)
                                   .with_cause(from_http_error(*response->body_error)));
        }
        co_return HttpReply{response->status, std::move(response->body)};
    }

  private:
    std::shared_ptr<http::HttpClient> client_;
};

std::mutex& factory_mutex() {
    static std::mutex m;
    return m;
}
ProbeClientFactory& factory_slot() {
    static ProbeClientFactory f;
    return f;
}

}  // namespace

zq::Result<std::shared_ptr<ProbeHttpClient>, ChainedError> build_probe_http_client() {
    ProbeClientFactory factory;
    {
        std::lock_guard lock(factory_mutex());
        factory = factory_slot();
    }
    if (factory) return factory();
    auto client = zq_daemon_client::build_probe_http_client();
    if (!client) return zq::fail(ChainedError(client.error()));
    return std::shared_ptr<ProbeHttpClient>(
        std::make_shared<DaemonHttpProbeClient>(std::move(*client)));
}

void set_probe_client_factory(ProbeClientFactory factory) {
    std::lock_guard lock(factory_mutex());
    factory_slot() = std::move(factory);
}

std::string status_text(unsigned status) {
    return http::status_display(status);
}

}  // namespace zq_desktop::daemon_probe
