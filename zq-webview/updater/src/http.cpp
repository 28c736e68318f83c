#include "http.hpp"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <mutex>
#include <string_view>

namespace zq_webview::updater::detail {

namespace {

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlUrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string host_of(const std::string& url) {
    std::unique_ptr<CURLU, CurlUrlDeleter> handle(curl_url());
    char* host = nullptr;
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return "the release server";
    std::string out(host);
    curl_free(host);
    return out;
}

struct Transfer {
    const FetchOptions* options = nullptr;
    CURL* handle = nullptr;
    std::optional<std::uint64_t> content_length;
    long status = 0;
    std::vector<std::uint8_t> body;
    bool oversize = false;

    bool success_status() const { return status >= 200 && status < 300; }
};

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::string_view line(data, size * count);
    // Each response of a redirect chain starts with its status line: forget the previous one's.
    if (line.starts_with("HTTP/")) {
        transfer->content_length.reset();
        if (auto space = line.find(' '); space != std::string_view::npos) {
            long status = 0;
            auto digits = line.substr(space + 1, 3);
            std::from_chars(digits.data(), digits.data() + digits.size(), status);
            transfer->status = status;
        }
    } else if (line.size() > 15) {
        std::string name(line.substr(0, 15));
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "content-length:") {
            auto value = line.substr(15);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' ||
                                      value.back() == ' ' || value.back() == '\t'))
                value.remove_suffix(1);
            std::uint64_t length = 0;
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
            if (ec == std::errc() && end == value.data() + value.size() && !value.empty())
                transfer->content_length = length;
            else
                transfer->content_length.reset();
        }
    }
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    std::size_t length = size * count;
    // An error page is not worth keeping; the status alone tells the caller.
    if (!transfer->success_status()) return length;
    const auto& options = *transfer->options;
    if (options.limit != 0 && transfer->body.size() + length > options.limit) {
        transfer->oversize = true;
        return 0;
    }
    transfer->body.insert(transfer->body.end(), data, data + length);
    if (options.on_chunk) options.on_chunk(length, transfer->content_length);
    return length;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* transfer = static_cast<Transfer*>(user);
    const auto* cancelled = transfer->options->cancelled;
    return cancelled && cancelled->load() ? 1 : 0;
}

std::string describe(CURLcode code, const char* detail, const std::string& host) {
    std::string why = detail && *detail ? detail : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "network timeout talking to " + host + ": " + why;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return "network error: dns lookup of " + host + " failed: " + why;
        case CURLE_COULDNT_CONNECT:
            return "network error: could not connect to " + host + ": " + why;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            return "network error: tls with " + host + " failed: " + why;
        case CURLE_TOO_MANY_REDIRECTS:
            return "http error: too many redirects from " + host;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "transport error: only https is allowed (" + host + "): " + why;
        default:
            return "transport error with " + host + ": " + why;
    }
}

}  // namespace

zq::Result<FetchResult, std::string> https_get(const std::string& url,
                                               const FetchOptions& options) {
    global_init();
    std::string host = host_of(url);
    if (!url.starts_with("https://"))
        return zq::fail("transport error: only https is allowed (" + host + ")");
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) return zq::fail(std::string("transport error: could not start a transfer"));
    CURL* h = handle.get();
    Transfer transfer;
    transfer.options = &options;
    transfer.handle = h;
    char error[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.ca_file.empty()) curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_timeout.count()));
    if (options.total_timeout.count() > 0)
        curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(options.total_timeout.count()));
    if (options.limit != 0)
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.limit));
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Morvessa-Updater");
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

    CURLcode code = curl_easy_perform(h);
    if (options.cancelled && options.cancelled->load()) return zq::fail(std::string("cancelled"));
    if (transfer.oversize || code == CURLE_FILESIZE_EXCEEDED)
        return zq::fail("http error: response from " + host + " is larger than " +
                        std::to_string(options.limit) + " bytes");
    if (code != CURLE_OK) return zq::fail(describe(code, error, host));
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    return FetchResult{status, std::move(transfer.body)};
}

}  // namespace zq_webview::updater::detail
