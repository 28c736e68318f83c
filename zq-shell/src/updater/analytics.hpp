#pragma once
// Update analytics. The daemon is the product's only analytics sender: the shell hands its few
// update events to the daemon's POST "/analytics/capture" and never sends anything elsewhere.
// Delivery is best effort; nothing waits for it and nothing is retried.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <zq/result.hpp>
#include <zq_daemon_client/http/query.hpp>

#include "commands/updater.hpp"

namespace zq_shell::updater {

using commands::updater::InstallKind;

// The product's analytics vocabulary by index; the shell itself only produces 22 to 27.
enum class AnalyticsEventId : std::uint8_t {
    AppFirstOpen,
    AppOpened,
    SetupStarted,
    DeviceNameSet,
    PairingStarted,
    PairingFailed,
    PairingInvitationIssued,
    PairingInvitationFailed,
    FirstClipboardSyncAttempted,
    FirstClipboardSyncSucceeded,
    FirstFileSyncSucceeded,
    SetupCompleted,
    SpaceUnlocked,
    SpaceUnlockFailed,
    ClipboardEntryCaptured,
    SyncAttempted,
    SyncSucceeded,
    SyncFailed,
    SyncDeferred,
    MobileDeviceRegistered,
    MobileClipboardSynced,
    MobileAuthFailed,
    UpdateCheckPerformed,
    UpdateNotificationShown,
    UpdatePromptSuppressed,
    UpdateDialogOpened,
    UpdateDismissed,
    UpdateActionInvoked,
};
std::string_view wire_name(AnalyticsEventId id);

enum class UiUpdatePhase : std::uint8_t { Available, Downloading, Ready };
enum class CheckSource : std::uint8_t { Startup, Scheduled, Manual, WindowShow };
enum class CheckOutcome : std::uint8_t { Available, UpToDate, Failed };
enum class UpdateFailureKind : std::uint8_t { Network, HttpError, ParseError, Other };
enum class DeliveryStatus : std::uint8_t { Sent, PermissionDenied, SendFailed };
enum class DialogOpenSource : std::uint8_t { Notification, SidebarIcon };
enum class DismissSource : std::uint8_t { DialogLater, DialogClosed, PackageManagerDialogClosed };
enum class ActionKind : std::uint8_t { DownloadBg, Install };
enum class ActionOutcome : std::uint8_t { Started, Succeeded, Failed, Cancelled };

std::string_view wire_name(InstallKind value);
std::string_view wire_name(UiUpdatePhase value);
std::string_view wire_name(CheckSource value);
std::string_view wire_name(CheckOutcome value);
std::string_view wire_name(UpdateFailureKind value);
std::string_view wire_name(DeliveryStatus value);
std::string_view wire_name(DialogOpenSource value);
std::string_view wire_name(DismissSource value);
std::string_view wire_name(ActionKind value);
std::string_view wire_name(ActionOutcome value);

// `classify_update_failure`'s word as its enumeration value.
UpdateFailureKind failure_kind_of(std::string_view classified);

struct UpdateCheckPerformed {
    InstallKind install_kind = InstallKind::Unknown;
    std::optional<UpdateFailureKind> failure_kind;
    CheckSource source = CheckSource::Scheduled;
    CheckOutcome outcome = CheckOutcome::UpToDate;
};
struct UpdateNotificationShown {
    InstallKind install_kind = InstallKind::Unknown;
    DeliveryStatus delivery_status = DeliveryStatus::Sent;
    std::string version;
};
struct UpdatePromptSuppressed {
    InstallKind install_kind = InstallKind::Unknown;
    std::string version;
};
struct UpdateDialogOpened {
    InstallKind install_kind = InstallKind::Unknown;
    UiUpdatePhase phase = UiUpdatePhase::Available;
    DialogOpenSource source = DialogOpenSource::Notification;
};
struct UpdateDismissed {
    UiUpdatePhase phase = UiUpdatePhase::Available;
    DismissSource source = DismissSource::DialogLater;
};
struct UpdateActionInvoked {
    ActionOutcome outcome = ActionOutcome::Started;
    ActionKind action = ActionKind::DownloadBg;
    std::optional<std::string> error_kind;
};
// Any event of the vocabulary that carries nothing the shell reads (indexes 0 to 21).
struct OtherAnalyticsEvent {
    AnalyticsEventId id = AnalyticsEventId::AppOpened;
};

using AnalyticsEvent =
    std::variant<OtherAnalyticsEvent, UpdateCheckPerformed, UpdateNotificationShown,
                 UpdatePromptSuppressed, UpdateDialogOpened, UpdateDismissed, UpdateActionInvoked>;
AnalyticsEventId event_id(const AnalyticsEvent& event);

// The outcome of a finished check as every `update_check_performed` reports it.
UpdateCheckPerformed check_performed(InstallKind kind, CheckSource source,
                                     const zq::Result<bool, std::string>& found_or_error);

// The body of POST "/analytics/capture": "kind" first, the members in their fixed order, absent
// optional members left out. None for events that are not forwarded.
std::optional<boost::json::object> capture_ui_event_request(AnalyticsEvent event);

// Records a person's traits and a group's traits elsewhere in the product; the shell has none.
struct IdentifyRecord {
    std::string distinct_id;
    boost::json::object traits;
};
struct GroupRecord {
    std::string group_key;
    boost::json::object traits;
};

// Where native code reports analytics. `capture` never blocks and never fails towards the caller.
class AnalyticsSink {
  public:
    virtual ~AnalyticsSink() = default;
    virtual void capture(AnalyticsEvent event) = 0;
    virtual void identify(IdentifyRecord record) = 0;
    virtual void group(GroupRecord record) = 0;
};

// Takes every event and keeps none, where no daemon is to hear them.
class DiscardingSink final : public AnalyticsSink {
  public:
    void capture(AnalyticsEvent) override {}
    void identify(IdentifyRecord) override {}
    void group(GroupRecord) override {}
};

// The shell's sink: update events go to the daemon in a detached task on `io`; everything else is
// dropped with a DEBUG line, as are events captured on a thread that does not run `io`.
class DaemonForwardingSink final : public AnalyticsSink {
  public:
    DaemonForwardingSink(zq_daemon_client::DaemonQueryClient client,
                         boost::asio::io_context::executor_type executor);
    void capture(AnalyticsEvent event) override { forward_update_event(std::move(event)); }
    void identify(IdentifyRecord) override {}
    void group(GroupRecord) override {}

    void forward_update_event(AnalyticsEvent event);

  private:
    zq_daemon_client::DaemonQueryClient client_;
    boost::asio::io_context::executor_type executor_;
};

boost::asio::awaitable<zq::Status<zq_daemon_client::DaemonClientError>> post_capture_ui_event(
    zq_daemon_client::DaemonQueryClient client, boost::json::object request);

}  // namespace zq_shell::updater
