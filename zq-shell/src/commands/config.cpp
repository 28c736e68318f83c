#include "commands/config.hpp"

// The bodies are the configuration bundles' to fill; they also add `connectionState`
// (DaemonConnectionState) in front of the arguments where the command takes it.
namespace zq_shell::commands::config {
namespace {

boost::asio::awaitable<CommandOutcome> export_config_package(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> pick_config_bundle_path(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> preview_config_import(CommandCall& call) {
    return not_available(call);
}
boost::asio::awaitable<CommandOutcome> import_config_package(CommandCall& call) {
    return not_available(call);
}

constexpr ErrorShape kCfg = ErrorShape::ConfigCommandError;

}  // namespace

CommandSpec export_config_package_command() {
    return command("export_config_package", " Writes a configuration bundle.", {},
                   returns<ExportConfigResult>(kCfg), "command.config.export_config_package",
                   export_config_package);
}
CommandSpec pick_config_bundle_path_command() {
    return command("pick_config_bundle_path",
                   " Asks the user for a bundle file; null when cancelled.", {},
                   returns<std::optional<std::string>>(kCfg),
                   "command.config.pick_config_bundle_path", pick_config_bundle_path);
}
CommandSpec preview_config_import_command() {
    return command("preview_config_import", " Opens a bundle with its password and describes it.",
                   {arg<std::string>("password"), arg<std::string>("source_path")},
                   returns<ConfigImportPreview>(kCfg), "command.config.preview_config_import",
                   preview_config_import);
}
CommandSpec import_config_package_command() {
    return command("import_config_package", " Stages a bundle for import.",
                   {arg<std::string>("password"), arg<std::string>("source_path")},
                   returns<ImportConfigStageResult>(kCfg), "command.config.import_config_package",
                   import_config_package);
}

}  // namespace zq_shell::commands::config
