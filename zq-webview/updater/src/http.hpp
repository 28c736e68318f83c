#pragma once
// One HTTPS GET over libcurl, with the facility's safety rules; internal to the updater.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <zq/result.hpp>

namespace zq_webview::updater::detail {

struct FetchOptions {
    std::string ca_file;
    std::chrono::seconds connect_timeout{15};
    std::chrono::seconds stall_timeout{30};
    // Zero: no overall limit (a package download may take long on a slow line).
    std::chrono::seconds total_timeout{0};
    std::size_t limit = 0;
    const std::atomic<bool>* cancelled = nullptr;
    // Called for each chunk of a 2xx body; the announced Content-Length, when it is a number.
    std::function<void(std::size_t, std::optional<std::uint64_t>)> on_chunk;
};

struct FetchResult {
    long status = 0;
    std::vector<std::uint8_t> body;
};

// Error texts name the host, never the path: a path such as "/stable.json" would otherwise make a
// network failure read like a JSON one to whoever sorts failures by their words.
// A non-2xx status is no error here: the body is dropped and the status returned.
zq::Result<FetchResult, std::string> https_get(const std::string& url, const FetchOptions& options);

}  // namespace zq_webview::updater::detail
