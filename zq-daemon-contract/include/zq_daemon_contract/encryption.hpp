#pragma once
// What the daemon reports about encryption: whether it is set up and unlocked, whether the local
// profile needs recovery first, and the reply of the keyring unlock. Members travel in camelCase,
// enumeration values in snake_case; the order of every enumeration is the daemon's.

#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <zq/result.hpp>
#include <zq_json/traits.hpp>

namespace zq_daemon_contract::api::dto::encryption {

struct EncryptionStateResponse {
    bool initialized = false;
    bool session_ready = false;
    friend bool operator==(const EncryptionStateResponse&,
                           const EncryptionStateResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(EncryptionStateResponse, (), (initialized, session_ready))

enum class ProfileRecoveryStateDto {
    NotRequired,
    AwaitingPassphrase,
    Recovering,
    Recovered,
    PartiallyRecoverable,
    Failed,
    AdmissionRecoveryRequired
};
BOOST_DESCRIBE_ENUM(ProfileRecoveryStateDto, NotRequired, AwaitingPassphrase, Recovering, Recovered,
                    PartiallyRecoverable, Failed, AdmissionRecoveryRequired)

enum class ProfileRecoveryLossDto { LocalHistory, LocalControlState, DeviceIdentity };
BOOST_DESCRIBE_ENUM(ProfileRecoveryLossDto, LocalHistory, LocalControlState, DeviceIdentity)

enum class AdmissionRecoveryCategoryDto {
    CredentialMissing,
    AuthenticationMismatch,
    CurrentMetadataInvalid,
    LegacyFallbackInvalid,
    LegacyMigrationFailed,
    RecordRelationIncomplete,
    DerivedSummaryInvalid,
    GenerationMismatch,
    OtherStorageError
};
BOOST_DESCRIBE_ENUM(AdmissionRecoveryCategoryDto, CredentialMissing, AuthenticationMismatch,
                    CurrentMetadataInvalid, LegacyFallbackInvalid, LegacyMigrationFailed,
                    RecordRelationIncomplete, DerivedSummaryInvalid, GenerationMismatch,
                    OtherStorageError)

enum class AdmissionRecoveryStageDto {
    Credential,
    RepositoryMetadata,
    LegacyRepository,
    RepositoryRecord,
    RecoverySummary,
    Storage
};
BOOST_DESCRIBE_ENUM(AdmissionRecoveryStageDto, Credential, RepositoryMetadata, LegacyRepository,
                    RepositoryRecord, RecoverySummary, Storage)

enum class AdmissionRecoveryActionDto {
    RestoreCredential,
    ChooseBackup,
    RebuildDerivedState,
    ExportDiagnostics
};
BOOST_DESCRIBE_ENUM(AdmissionRecoveryActionDto, RestoreCredential, ChooseBackup,
                    RebuildDerivedState, ExportDiagnostics)

struct AdmissionRecoveryDto {
    AdmissionRecoveryCategoryDto category = AdmissionRecoveryCategoryDto::OtherStorageError;
    AdmissionRecoveryStageDto stage = AdmissionRecoveryStageDto::Storage;
    AdmissionRecoveryActionDto action = AdmissionRecoveryActionDto::ExportDiagnostics;
    friend bool operator==(const AdmissionRecoveryDto&, const AdmissionRecoveryDto&) = default;
};
BOOST_DESCRIBE_STRUCT(AdmissionRecoveryDto, (), (category, stage, action))

struct ProfileRecoveryResponse {
    ProfileRecoveryStateDto state = ProfileRecoveryStateDto::NotRequired;
    bool can_submit_passphrase = false;
    bool restart_required = false;
    bool background_ready = false;
    bool cleanup_pending = false;
    std::vector<ProfileRecoveryLossDto> losses;
    std::optional<AdmissionRecoveryDto> admission;
    friend bool operator==(const ProfileRecoveryResponse&,
                           const ProfileRecoveryResponse&) = default;
};
BOOST_DESCRIBE_STRUCT(ProfileRecoveryResponse, (),
                      (state, can_submit_passphrase, restart_required, background_ready,
                       cleanup_pending, losses, admission))

// Exact, case-sensitive; the error names the text and lists the seven names.
zq::Result<ProfileRecoveryStateDto, std::string> profile_recovery_state_from_name(
    std::string_view name);

// The name a log line prints for a state ("NotRequired", "AwaitingPassphrase", …).
std::string_view diagnostic_name(ProfileRecoveryStateDto state);

// Readers of the envelope's `data` member (a DOM value, or text when repeated members must be
// refused as well).
zq::Result<ProfileRecoveryResponse, std::string> read_profile_recovery(
    const boost::json::value& data);
zq::Result<ProfileRecoveryResponse, std::string> read_profile_recovery_text(
    std::string_view data_text);
zq::Result<EncryptionStateResponse, std::string> read_encryption_state(
    const boost::json::value& data);
zq::Result<EncryptionStateResponse, std::string> read_encryption_state_text(
    std::string_view data_text);

boost::json::value write_profile_recovery(const ProfileRecoveryResponse& response);

// The keyring unlock's outcome from the reply's `data`: the member `success` when it is a boolean,
// true in every other case (absent, not a boolean, or `data` not an object).
bool keyring_unlock_succeeded(const boost::json::value& data);

}  // namespace zq_daemon_contract::api::dto::encryption

namespace zq_json {

#define ZQ_ENCRYPTION_DESCRIBED(Type, Rule)                                                    \
    template <>                                                                                \
    struct described<zq_daemon_contract::api::dto::encryption::Type> : type_defaults {         \
        static constexpr std::string_view name = #Type;                                        \
        static constexpr std::string_view module = "zq_daemon_contract::api::dto::encryption"; \
        static constexpr Rename rename = Rule;                                                 \
        static constexpr std::string_view declared_in = "zq_daemon_contract/encryption.hpp";   \
    };

ZQ_ENCRYPTION_DESCRIBED(EncryptionStateResponse, Rename::CamelCase)
ZQ_ENCRYPTION_DESCRIBED(ProfileRecoveryResponse, Rename::CamelCase)
ZQ_ENCRYPTION_DESCRIBED(AdmissionRecoveryDto, Rename::CamelCase)
ZQ_ENCRYPTION_DESCRIBED(ProfileRecoveryStateDto, Rename::SnakeCase)
ZQ_ENCRYPTION_DESCRIBED(ProfileRecoveryLossDto, Rename::SnakeCase)
ZQ_ENCRYPTION_DESCRIBED(AdmissionRecoveryCategoryDto, Rename::SnakeCase)
ZQ_ENCRYPTION_DESCRIBED(AdmissionRecoveryStageDto, Rename::SnakeCase)
ZQ_ENCRYPTION_DESCRIBED(AdmissionRecoveryActionDto, Rename::SnakeCase)

#undef ZQ_ENCRYPTION_DESCRIBED

}  // namespace zq_json
