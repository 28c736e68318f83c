#include "updater/analytics.hpp"

#include <array>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/json/serialize.hpp>
#include <zq_observability/log.hpp>

#include "updater/pending.hpp"

namespace zq_shell::updater {

namespace log = zq_observability::log;
namespace json = boost::json;

namespace {

constexpr std::string_view kForward = "zq_shell::analytics_forward";

template <std::size_t N, class E>
std::string_view pick(const std::array<std::string_view, N>& names, E value) {
    auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : std::string_view{};
}

}  // namespace

std::string_view wire_name(AnalyticsEventId id) {
    static constexpr std::array<std::string_view, 28> names = {
        "app_first_open",
        "app_opened",
        "setup_started",
        "device_name_set",
        "pairing_started",
        "pairing_failed",
        "pairing_invitation_issued",
        "pairing_invitation_failed",
        "first_clipboard_sync_attempted",
        "first_clipboard_sync_succeeded",
        "first_file_sync_succeeded",
        "setup_completed",
        "space_unlocked",
        "space_unlock_failed",
        "clipboard_entry_captured",
        "sync_attempted",
        "sync_succeeded",
        "sync_failed",
        "sync_deferred",
        "mobile_device_registered",
        "mobile_clipboard_synced",
        "mobile_auth_failed",
        "update_check_performed",
        "update_notification_shown",
        "update_prompt_suppressed",
        "update_dialog_opened",
        "update_dismissed",
        "update_action_invoked",
    };
    return pick(names, id);
}

std::string_view wire_name(InstallKind value) {
    static constexpr std::array<std::string_view, 7> names = {
        "macos", "windows", "windowsportable", "appimage", "deb", "rpm", "unknown"};
    return pick(names, value);
}
std::string_view wire_name(UiUpdatePhase value) {
    static constexpr std::array<std::string_view, 3> names = {"available", "downloading", "ready"};
    return pick(names, value);
}
std::string_view wire_name(CheckSource value) {
    static constexpr std::array<std::string_view, 4> names = {"startup", "scheduled", "manual",
                                                              "window_show"};
    return pick(names, value);
}
std::string_view wire_name(CheckOutcome value) {
    static constexpr std::array<std::string_view, 3> names = {"available", "up_to_date", "failed"};
    return pick(names, value);
}
std::string_view wire_name(UpdateFailureKind value) {
    static constexpr std::array<std::string_view, 4> names = {"network", "http_error",
                                                              "parse_error", "other"};
    return pick(names, value);
}
std::string_view wire_name(DeliveryStatus value) {
    static constexpr std::array<std::string_view, 3> names = {"sent", "permission_denied",
                                                              "send_failed"};
    return pick(names, value);
}
std::string_view wire_name(DialogOpenSource value) {
    static constexpr std::array<std::string_view, 2> names = {"notification", "sidebar_icon"};
    return pick(names, value);
}
std::string_view wire_name(DismissSource value) {
    static constexpr std::array<std::string_view, 3> names = {"dialog_later", "dialog_closed",
                                                              "package_manager_dialog_closed"};
    return pick(names, value);
}
std::string_view wire_name(ActionKind value) {
    static constexpr std::array<std::string_view, 2> names = {"download_bg", "install"};
    return pick(names, value);
}
std::string_view wire_name(ActionOutcome value) {
    static constexpr std::array<std::string_view, 4> names = {"started", "succeeded", "failed",
                                                              "cancelled"};
    return pick(names, value);
}

UpdateFailureKind failure_kind_of(std::string_view classified) {
    if (classified == "network") return UpdateFailureKind::Network;
    if (classified == "http_error") return UpdateFailureKind::HttpError;
    if (classified == "parse_error") return UpdateFailureKind::ParseError;
    return UpdateFailureKind::Other;
}

AnalyticsEventId event_id(const AnalyticsEvent& event) {
    struct Visitor {
        AnalyticsEventId operator()(const OtherAnalyticsEvent& e) const { return e.id; }
        AnalyticsEventId operator()(const UpdateCheckPerformed&) const {
            return AnalyticsEventId::UpdateCheckPerformed;
        }
        AnalyticsEventId operator()(const UpdateNotificationShown&) const {
            return AnalyticsEventId::UpdateNotificationShown;
        }
        AnalyticsEventId operator()(const UpdatePromptSuppressed&) const {
            return AnalyticsEventId::UpdatePromptSuppressed;
        }
        AnalyticsEventId operator()(const UpdateDialogOpened&) const {
            return AnalyticsEventId::UpdateDialogOpened;
        }
        AnalyticsEventId operator()(const UpdateDismissed&) const {
            return AnalyticsEventId::UpdateDismissed;
        }
        AnalyticsEventId operator()(const UpdateActionInvoked&) const {
            return AnalyticsEventId::UpdateActionInvoked;
        }
    };
    return std::visit(Visitor{}, event);
}

UpdateCheckPerformed check_performed(InstallKind kind, CheckSource source,
                                     const zq::Result<bool, std::string>& found_or_error) {
    UpdateCheckPerformed event;
    event.install_kind = kind;
    event.source = source;
    if (!found_or_error) {
        event.outcome = CheckOutcome::Failed;
        event.failure_kind = failure_kind_of(classify_update_failure(found_or_error.error()));
    } else {
        event.outcome = *found_or_error ? CheckOutcome::Available : CheckOutcome::UpToDate;
    }
    return event;
}

std::optional<json::object> capture_ui_event_request(AnalyticsEvent event) {
    auto text = [](std::string_view s) { return json::value(json::string_view(s)); };
    json::object out;
    if (auto* e = std::get_if<UpdateCheckPerformed>(&event)) {
        out["kind"] = "check_performed";
        out["source"] = text(wire_name(e->source));
        out["outcome"] = text(wire_name(e->outcome));
        if (e->failure_kind) out["failure_kind"] = text(wire_name(*e->failure_kind));
        out["install_kind"] = text(wire_name(e->install_kind));
    } else if (auto* e = std::get_if<UpdateNotificationShown>(&event)) {
        out["kind"] = "notification_shown";
        out["version"] = json::string(e->version);
        out["delivery_status"] = text(wire_name(e->delivery_status));
        out["install_kind"] = text(wire_name(e->install_kind));
    } else if (auto* e = std::get_if<UpdateDialogOpened>(&event)) {
        out["kind"] = "dialog_opened";
        out["source"] = text(wire_name(e->source));
        out["phase"] = text(wire_name(e->phase));
        out["install_kind"] = text(wire_name(e->install_kind));
    } else if (auto* e = std::get_if<UpdateDismissed>(&event)) {
        out["kind"] = "dismissed";
        out["phase"] = text(wire_name(e->phase));
        out["source"] = text(wire_name(e->source));
    } else if (auto* e = std::get_if<UpdateActionInvoked>(&event)) {
        out["kind"] = "action_invoked";
        out["action"] = text(wire_name(e->action));
        out["outcome"] = text(wire_name(e->outcome));
        if (e->error_kind) out["error_kind"] = json::string(*e->error_kind);
    } else {
        return std::nullopt;
    }
    return out;
}

DaemonForwardingSink::DaemonForwardingSink(zq_daemon_client::DaemonQueryClient client,
                                           boost::asio::io_context::executor_type executor)
    : client_(std::move(client)), executor_(std::move(executor)) {}

void DaemonForwardingSink::forward_update_event(AnalyticsEvent event) {
    const auto id = event_id(event);
    auto request = capture_ui_event_request(std::move(event));
    if (!request) {
        log::debug(kForward,
                   "daemon-forward analytics: dropping non-update event (GUI is not an analytics "
                   "source)",
                   {{"event", wire_name(id)}});
        return;
    }
    auto client = client_;
    // Only a thread of the runtime may start the delivery: elsewhere (a blocking worker, a
    // thread of the desktop) there is no task to run it in, and the event is not worth a wait.
    if (!executor_.running_in_this_thread()) {
        log::debug(kForward, "daemon-forward analytics: no async runtime available; dropping event",
                   {{"event", wire_name(id)}});
        return;
    }
    boost::asio::co_spawn(
        executor_,
        [client = std::move(client),
         request = std::move(*request)]() mutable -> boost::asio::awaitable<void> {
            auto sent = co_await post_capture_ui_event(std::move(client), std::move(request));
            if (!sent)
                log::debug(kForward, "daemon-forward analytics: capture failed (best-effort)",
                           {{"error", sent.error().display()}});
        },
        boost::asio::detached);
}

boost::asio::awaitable<zq::Status<zq_daemon_client::DaemonClientError>> post_capture_ui_event(
    zq_daemon_client::DaemonQueryClient client, json::object request) {
    co_return co_await zq_daemon_client::http::call_status_only(
        client, zq_daemon_client::http::Method::Post, "/analytics/capture",
        zq_daemon_client::http::CallPayload::json(json::serialize(request)));
}

}  // namespace zq_shell::updater
