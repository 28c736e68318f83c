#pragma once
// The process entry: proxy exclusions first, then the configuration on a big-stack thread, then
// the run function. Everything here happens before logging exists, so standard error is the only
// report.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <zq_webview/context.hpp>

namespace morvessa_app {

// NO_PROXY / no_proxy merged with the loopback entries, or "*" alone when either holds "*".
// An absent argument stands for an unset variable or one that is not valid UTF-8.
std::string merge_no_proxy(std::optional<std::string_view> upper,
                           std::optional<std::string_view> lower);

// Reads both variables, merges them and sets both to the result. False when setting fails.
bool apply_proxy_exclusions();

using ContextBuilder = std::function<std::shared_ptr<const zq_webview::Context>()>;
// Returns only on failure, with the outermost message of the error chain.
using RunFunction = std::function<std::string(std::shared_ptr<const zq_webview::Context>)>;

// Returns the process's exit code: 101 when the configuration cannot be built, 1 when the run
// function fails.
int process_entry(const ContextBuilder& build, const RunFunction& run);

}  // namespace morvessa_app
