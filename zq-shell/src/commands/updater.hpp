#pragma once
// Update checks, downloads and installation as the pages drive them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <zq_json/values.hpp>

#include "commands/spec_helpers.hpp"

namespace zq_shell::commands::updater {

struct UpdateMetadata {
    std::string version;
    std::string current_version;
    std::optional<std::string> body;
    std::optional<std::string> date;
};
BOOST_DESCRIBE_STRUCT(UpdateMetadata, (), (version, current_version, body, date))

enum class DownloadPhase { Idle, Available, Downloading, Ready };
BOOST_DESCRIBE_ENUM(DownloadPhase, Idle, Available, Downloading, Ready)

struct DownloadProgressSnapshot {
    DownloadPhase phase = DownloadPhase::Idle;
    std::uint64_t downloaded = 0;
    std::optional<std::uint64_t> total;
    std::optional<std::string> version;
    std::string current_version;
    std::optional<std::string> body;
    std::optional<std::string> date;
};
BOOST_DESCRIBE_STRUCT(DownloadProgressSnapshot, (),
                      (phase, downloaded, total, version, current_version, body, date))

enum class InstallKind { Macos, Windows, WindowsPortable, AppImage, Deb, Rpm, Unknown };
BOOST_DESCRIBE_ENUM(InstallKind, Macos, Windows, WindowsPortable, AppImage, Deb, Rpm, Unknown)

struct DownloadStarted {
    std::optional<std::uint64_t> content_length;
    BOOST_DESCRIBE_CLASS(DownloadStarted, (), (content_length), (), ())
};
struct DownloadProgress {
    std::uint64_t chunk_length = 0;
    BOOST_DESCRIBE_CLASS(DownloadProgress, (), (chunk_length), (), ())
};
struct DownloadFinished {
    BOOST_DESCRIBE_CLASS(DownloadFinished, (), (), (), ())
};
struct DownloadFailed {
    std::string error;
    BOOST_DESCRIBE_CLASS(DownloadFailed, (), (error), (), ())
};
struct DownloadEvent {
    using variant_type =
        std::variant<DownloadStarted, DownloadProgress, DownloadFinished, DownloadFailed>;
    variant_type value;
};

CommandSpec check_for_update_command();
CommandSpec download_update_command();
CommandSpec cancel_download_command();
CommandSpec get_download_progress_command();
CommandSpec install_update_command();
CommandSpec get_install_kind_command();
CommandSpec dev_open_updater_window_command();
CommandSpec open_updater_window_command();
CommandSpec skip_version_command();
CommandSpec get_auto_download_update_command();
CommandSpec set_auto_download_update_command();

}  // namespace zq_shell::commands::updater

ZQ_SHELL_DESCRIBED(zq_shell::commands::updater::UpdateMetadata, "UpdateMetadata",
                   "zq_shell::commands::updater", zq_json::Rename::CamelCase)
ZQ_SHELL_DESCRIBED(zq_shell::commands::updater::DownloadPhase, "DownloadPhase",
                   "zq_shell::commands::updater", zq_json::Rename::LowerCase)
ZQ_SHELL_DESCRIBED(zq_shell::commands::updater::DownloadProgressSnapshot,
                   "DownloadProgressSnapshot", "zq_shell::commands::updater",
                   zq_json::Rename::CamelCase)

namespace zq_json {

inline constexpr MemberDoc install_kind_docs[] = {
    {"WindowsPortable", " A Windows installation that keeps its data beside the executable."},
};
template <>
struct described<zq_shell::commands::updater::InstallKind> : type_defaults {
    static constexpr std::string_view name = "InstallKind";
    static constexpr std::string_view module = "zq_shell::commands::updater";
    static constexpr Rename rename = Rename::LowerCase;
    static constexpr std::span<const MemberDoc> member_docs = install_kind_docs;
};

template <>
struct described_variant<zq_shell::commands::updater::DownloadStarted> : variant_defaults {
    static constexpr std::string_view name = "Started";
    static constexpr Rename rename_fields = Rename::CamelCase;
};
template <>
struct described_variant<zq_shell::commands::updater::DownloadProgress> : variant_defaults {
    static constexpr std::string_view name = "Progress";
    static constexpr Rename rename_fields = Rename::CamelCase;
};
template <>
struct described_variant<zq_shell::commands::updater::DownloadFinished> : variant_defaults {
    static constexpr std::string_view name = "Finished";
};
template <>
struct described_variant<zq_shell::commands::updater::DownloadFailed> : variant_defaults {
    static constexpr std::string_view name = "Failed";
    static constexpr Rename rename_fields = Rename::CamelCase;
};
template <>
struct described<zq_shell::commands::updater::DownloadEvent> : type_defaults {
    static constexpr std::string_view name = "DownloadEvent";
    static constexpr std::string_view module = "zq_shell::commands::updater";
    static constexpr std::string_view tag = "event";
    static constexpr std::string_view content = "data";
};

}  // namespace zq_json
