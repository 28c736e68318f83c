#pragma once
// Exporting, previewing and importing configuration bundles.

#include <cstdint>
#include <string>

#include "commands/spec_helpers.hpp"

namespace zq_shell::commands::config {

using error::ConfigCommandError;

struct ConfigImportPreview {
    std::string app_version;
    std::string source_mode;
    std::int64_t created_at_unix_ms = 0;
    std::string profile_id;
    std::string device_fingerprint;
};
BOOST_DESCRIBE_STRUCT(ConfigImportPreview, (),
                      (app_version, source_mode, created_at_unix_ms, profile_id,
                       device_fingerprint))

struct ExportConfigResult {
    std::string path;
};
BOOST_DESCRIBE_STRUCT(ExportConfigResult, (), (path))

struct ImportConfigStageResult {
    bool staged_ok = false;
    bool unlock_required_after_apply = false;
};
BOOST_DESCRIBE_STRUCT(ImportConfigStageResult, (), (staged_ok, unlock_required_after_apply))

CommandSpec export_config_package_command();
CommandSpec pick_config_bundle_path_command();
CommandSpec preview_config_import_command();
CommandSpec import_config_package_command();

}  // namespace zq_shell::commands::config

ZQ_SHELL_DESCRIBED(zq_shell::commands::config::ConfigImportPreview, "ConfigImportPreview",
                   "zq_shell::commands::config", zq_json::Rename::CamelCase)
ZQ_SHELL_DESCRIBED(zq_shell::commands::config::ExportConfigResult, "ExportConfigResult",
                   "zq_shell::commands::config", zq_json::Rename::CamelCase)
ZQ_SHELL_DESCRIBED(zq_shell::commands::config::ImportConfigStageResult, "ImportConfigStageResult",
                   "zq_shell::commands::config", zq_json::Rename::CamelCase)
