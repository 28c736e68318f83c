#pragma once
// The daemon's start-up progress as its loopback "/startup" route reports it (the bare record, no
// envelope). Members keep their snake_case names on the wire; counters are plain numbers. The order
// of each enumeration is part of the contract: callers compare states by position.

#include <boost/json/value.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>
#include <zq_json/traits.hpp>

namespace zq_daemon_contract::startup {

enum class StartupStateDto {
    Preparing,
    Upgrading,
    StartingServices,
    Ready,
    RecoveryAvailable,
    Failed,
    Interrupted
};
BOOST_DESCRIBE_ENUM(StartupStateDto, Preparing, Upgrading, StartingServices, Ready,
                    RecoveryAvailable, Failed, Interrupted)

enum class StartupStepDto {
    BackingUp,
    Checking,
    ConvertingContents,
    ConvertingLargeContents,
    ConvertingRelatedRecords,
    Verifying,
    Preparing
};
BOOST_DESCRIBE_ENUM(StartupStepDto, BackingUp, Checking, ConvertingContents,
                    ConvertingLargeContents, ConvertingRelatedRecords, Verifying, Preparing)

enum class StartupUnitDto { ContentRepresentations, LargeContents, RelatedRecords };
BOOST_DESCRIBE_ENUM(StartupUnitDto, ContentRepresentations, LargeContents, RelatedRecords)

enum class StartupFailureReasonDto {
    BackupFailed,
    StorageFull,
    PermissionDenied,
    StorageUnavailable,
    ProtectionUnavailable,
    CorruptData,
    SourceChanged,
    AlreadyRunning,
    StartupFailed
};
BOOST_DESCRIBE_ENUM(StartupFailureReasonDto, BackupFailed, StorageFull, PermissionDenied,
                    StorageUnavailable, ProtectionUnavailable, CorruptData, SourceChanged,
                    AlreadyRunning, StartupFailed)

struct StartupStepProgressDto {
    StartupStepDto step = StartupStepDto::BackingUp;
    std::uint64_t processed = 0;
    std::optional<std::uint64_t> total;
    std::optional<StartupUnitDto> unit;
    std::optional<std::uint64_t> warning_count;
    bool completed = false;
    friend bool operator==(const StartupStepProgressDto&, const StartupStepProgressDto&) = default;
};
BOOST_DESCRIBE_STRUCT(StartupStepProgressDto, (),
                      (step, processed, total, unit, warning_count, completed))

struct StartupUpgradeDto {
    bool required = false;
    bool recovering = false;
    bool completed = false;
    std::optional<StartupStepDto> current_step;
    std::vector<StartupStepProgressDto> steps;
    friend bool operator==(const StartupUpgradeDto&, const StartupUpgradeDto&) = default;
};
BOOST_DESCRIBE_STRUCT(StartupUpgradeDto, (), (required, recovering, completed, current_step, steps))

struct StartupFailureDto {
    StartupFailureReasonDto reason = StartupFailureReasonDto::StartupFailed;
    bool retryable = false;
    friend bool operator==(const StartupFailureDto&, const StartupFailureDto&) = default;
};
BOOST_DESCRIBE_STRUCT(StartupFailureDto, (), (reason, retryable))

struct StartupActionsDto {
    bool retry = false;
    bool export_diagnostics = false;
    friend bool operator==(const StartupActionsDto&, const StartupActionsDto&) = default;
};
BOOST_DESCRIBE_STRUCT(StartupActionsDto, (), (retry, export_diagnostics))

struct StartupSnapshotDto {
    std::string attempt_id;
    std::uint64_t sequence = 0;
    StartupStateDto state = StartupStateDto::Preparing;
    std::uint64_t elapsed_ms = 0;
    std::optional<StartupUpgradeDto> upgrade;
    std::optional<StartupFailureDto> failure;
    StartupActionsDto allowed_actions;
    friend bool operator==(const StartupSnapshotDto&, const StartupSnapshotDto&) = default;
};
BOOST_DESCRIBE_STRUCT(StartupSnapshotDto, (),
                      (attempt_id, sequence, state, elapsed_ms, upgrade, failure, allowed_actions))

struct DaemonStartupStatus {
    std::string package_version;
    bool service_ready = false;
    bool service_failed = false;
    StartupSnapshotDto progress;
    friend bool operator==(const DaemonStartupStatus&, const DaemonStartupStatus&) = default;
};
BOOST_DESCRIBE_STRUCT(DaemonStartupStatus, (),
                      (package_version, service_ready, service_failed, progress))

// Reads the complete body of a "/startup" reply: exactly one JSON object, white space around it
// allowed. The error names the missing, repeated or unexpected member or value.
zq::Result<DaemonStartupStatus, std::string> read_daemon_startup_status(std::string_view body);

// The JSON the start-up status command hands to the pages; no status is null.
boost::json::value write_daemon_startup_status(const std::optional<DaemonStartupStatus>& status);

// One step as its wire name.
std::string write_startup_step_dto(StartupStepDto step);

// True only when `candidate` is a strictly newer version than `baseline`. Both are trimmed and
// must be full semantic versions ("1.2.3", optional "-pre" and "+build"); anything else gives
// false. Unlike plain precedence, build metadata breaks ties: a version with it ranks above one
// without, and equal numeric build identifiers rank by written length.
bool version_is_newer(std::optional<std::string_view> candidate, std::string_view baseline);

}  // namespace zq_daemon_contract::startup

namespace zq_json {

#define ZQ_STARTUP_DESCRIBED(Type, Rule)                                                         \
    template <>                                                                                  \
    struct described<zq_daemon_contract::startup::Type> : type_defaults {                        \
        static constexpr std::string_view name = #Type;                                          \
        static constexpr std::string_view module = "zq_daemon_contract::startup";                \
        static constexpr Rename rename = Rule;                                                   \
        static constexpr std::string_view declared_in = "zq_daemon_contract/startup_status.hpp"; \
    };

ZQ_STARTUP_DESCRIBED(DaemonStartupStatus, Rename::None)
ZQ_STARTUP_DESCRIBED(StartupSnapshotDto, Rename::None)
ZQ_STARTUP_DESCRIBED(StartupUpgradeDto, Rename::None)
ZQ_STARTUP_DESCRIBED(StartupStepProgressDto, Rename::None)
ZQ_STARTUP_DESCRIBED(StartupFailureDto, Rename::None)
ZQ_STARTUP_DESCRIBED(StartupActionsDto, Rename::None)
ZQ_STARTUP_DESCRIBED(StartupStateDto, Rename::SnakeCase)
ZQ_STARTUP_DESCRIBED(StartupStepDto, Rename::SnakeCase)
ZQ_STARTUP_DESCRIBED(StartupUnitDto, Rename::SnakeCase)
ZQ_STARTUP_DESCRIBED(StartupFailureReasonDto, Rename::SnakeCase)

#undef ZQ_STARTUP_DESCRIBED

}  // namespace zq_json
