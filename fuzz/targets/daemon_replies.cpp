// The daemon's HTTP reply bodies, read the way the client reads them: the envelope first, then the
// route's record from its `data`; error bodies as the status check reads them. The first byte
// picks the route. A record that reads is written back as the pages would receive it.

#include <boost/json.hpp>
#include <functional>
#include <string_view>
#include <vector>
#include <zq_daemon_contract/clipboard.hpp>
#include <zq_daemon_contract/encryption.hpp>
#include <zq_daemon_contract/envelope.hpp>
#include <zq_daemon_contract/health.hpp>
#include <zq_daemon_contract/member.hpp>
#include <zq_daemon_contract/paired_devices.hpp>
#include <zq_daemon_contract/search.hpp>
#include <zq_daemon_contract/session.hpp>
#include <zq_daemon_contract/settings.hpp>
#include <zq_daemon_contract/settings_patch.hpp>
#include <zq_daemon_contract/startup_status.hpp>
#include <zq_json/write.hpp>

#include "fuzz_input.hpp"

namespace {

namespace contract = zq_daemon_contract;
namespace encryption = zq_daemon_contract::api::dto::encryption;
using Reader = std::function<void(std::string_view)>;

// Records the shell hands on are written back as JSON; the others it only looks at.
template <class T>
concept Written = zq_json::DescribedRecord<T> || requires {
    typename T::value_type;
    requires zq_json::DescribedRecord<typename T::value_type>;
};

template <class T>
void write_back(const T& value) {
    if constexpr (Written<T>) (void)boost::json::serialize(zq_json::to_json(value));
}

// A route whose `data` the client reads with the generic described-type rules.
template <class T>
Reader enveloped() {
    return [](std::string_view body) {
        if (auto value = contract::read_enveloped<T>(body)) write_back(*value);
    };
}

// A route whose `data` has a reader of its own.
template <class F>
Reader through_envelope(F read) {
    return [read](std::string_view body) {
        auto data = contract::open_envelope(body);
        if (!data) return;
        if (auto value = read(*data)) write_back(*value);
    };
}

const std::vector<Reader>& readers() {
    static const std::vector<Reader> all = {
        through_envelope([](const zq_json::Document& d) { return contract::read_settings_dto(d); }),
        [](std::string_view body) {
            if (auto value = contract::read_settings_envelope(body)) write_back(*value);
        },
        through_envelope([](const zq_json::Document& d) {
            return contract::read_settings_update_result_dto(d);
        }),
        enveloped<contract::SetupStateResponse>(),
        enveloped<contract::SearchQueryResultDto>(),
        [](std::string_view body) {
            if (auto value = contract::startup::read_daemon_startup_status(body))
                write_back(*value);
        },
        [](std::string_view body) {
            if (auto value = contract::read_health_response(body)) write_back(*value);
        },
        enveloped<encryption::EncryptionStateResponse>(),
        enveloped<encryption::ProfileRecoveryResponse>(),
        [](std::string_view body) {
            if (auto data = contract::open_envelope(body))
                (void)encryption::keyring_unlock_succeeded(data->root);
        },
        [](std::string_view text) {
            if (auto value = encryption::read_profile_recovery_text(text))
                (void)boost::json::serialize(encryption::write_profile_recovery(*value));
        },
        [](std::string_view text) { (void)encryption::read_encryption_state_text(text); },
        enveloped<std::vector<contract::SpaceMemberDto>>(),
        through_envelope([](const zq_json::Document& d) {
            return contract::read_member_sync_preferences_dto(d);
        }),
        through_envelope(
            [](const zq_json::Document& d) { return contract::read_member_sync_result_dto(d); }),
        through_envelope(
            [](const zq_json::Document& d) { return contract::read_content_types_dto(d); }),
        through_envelope(
            [](const zq_json::Document& d) { return contract::read_cancel_transfer_response(d); }),
        through_envelope(
            [](const zq_json::Document& d) { return contract::read_peer_snapshot_dto(d.root); }),
        enveloped<contract::CancelEntryReceiveResponse>(),
        enveloped<contract::CaptureCurrentClipboardResponse>(),
        enveloped<contract::ExportConfigResponse>(),
        enveloped<contract::PreviewImportResponse>(),
        enveloped<contract::ImportConfigResponse>(),
        enveloped<contract::SessionTokenResponse>(),
        [](std::string_view body) { (void)contract::read_error_body(body); },
    };
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zq_fuzz::Selected input;
    if (!zq_fuzz::select(data, size, input)) return 0;
    const auto& all = readers();
    all[input.selector % all.size()](input.text);
    return 0;
}
