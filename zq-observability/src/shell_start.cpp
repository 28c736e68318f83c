#include "zq_observability/shell_start.hpp"

#include <algorithm>
#include <fstream>

#include "zq_observability/log.hpp"
#include "zq_platform/device_id.hpp"

namespace zq_observability {

bool is_quick_panel_launch(std::span<const std::string_view> args) {
    return std::find(args.begin(), args.end(), "--quick-panel") != args.end();
}

zq::Result<ShellStartBasics, StartError> prepare_shell_start(std::span<const std::string_view> args,
                                                             const LoggingOptions& logging) {
    ShellStartBasics basics;
    // A failed logging set-up is not a start-up failure: the shell runs without logs.
    if (auto guard = init_logging(logging)) basics.logging.emplace(std::move(*guard));

    basics.quick_panel_launch = is_quick_panel_launch(args);

    const auto dirs = logging.dirs ? *logging.dirs : zq_platform::current_app_dir_inputs();
    auto root = zq_platform::resolve_app_data_root(dirs);
    if (!root) return zq::fail(StartError{"unable to resolve app data root directory", ""});
    auto log_dir = zq_platform::resolve_app_log_dir(dirs);
    if (!log_dir) return zq::fail(StartError{"unable to resolve app log directory", ""});
    basics.app_data_root = *root;
    basics.log_dir = *log_dir;
    basics.settings_path = *root / "settings.json";

    auto device_id = zq_platform::load_or_create_device_id(*root);
    if (!device_id) {
        auto error = std::move(device_id).error();
        // The shell ends here; started from a launcher, the log file is the only place a user
        // can find out why.
        log::error("zq_shell::run", error.message,
                   {{"cause", error.cause.empty() ? std::string("none") : error.cause}});
        return zq::fail(StartError{std::move(error.message), std::move(error.cause)});
    }
    basics.device_id = std::move(*device_id);
    return basics;
}

zq::Result<ShellStartBasics, StartError> prepare_shell_start() {
    const auto owned = process_arguments();
    const std::vector<std::string_view> args(owned.begin(), owned.end());
    return prepare_shell_start(args);
}

}  // namespace zq_observability
