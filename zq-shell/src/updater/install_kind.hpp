#pragma once
// How the running program was installed, which decides whether it can replace itself and whether
// updates download in the background.

#include <filesystem>
#include <functional>
#include <optional>

#include "commands/updater.hpp"

namespace zq_shell::updater {

using commands::updater::InstallKind;

// What the detection looks at; the real ones by default, tests give their own answers.
struct InstallKindProbe {
    std::function<std::optional<std::filesystem::path>()> portable_data_dir;
    std::function<std::optional<std::filesystem::path>()> running_appimage;
    std::function<std::optional<std::filesystem::path>()> executable;
    // Whether the package manager lists the file as one of its packages' files.
    std::function<bool(const std::filesystem::path&)> dpkg_lists;
    std::function<bool(const std::filesystem::path&)> rpm_owns;
};
InstallKindProbe system_install_kind_probe();

// First match: portable mode, a running AppImage, a dpkg file, an rpm file, any other copy (which
// only a fresh download updates, like a portable one); unknown when our own executable cannot be
// found.
InstallKind detect_install_kind_with(const InstallKindProbe& probe);

// The running program's kind, decided once per process. Blocking the first time (it may ask the
// package managers): call it on a blocking thread.
InstallKind detect_install_kind();

// "appimage", "deb", …: the JSON name.
std::string install_kind_name(InstallKind kind);

}  // namespace zq_shell::updater
