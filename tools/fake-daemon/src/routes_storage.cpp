// Storage figures, upgrade backups, the search index's status, diagnostics and the passphrase
// change: what the storage, security and logs settings talk to. Each answer is a data area a
// test can replace ("storage.stats", "search.status", "diagnostics.capture", ...), and a scripted
// failure per route comes from the control routes as everywhere else. The local daemon measures
// its storage figures instead.

#include <filesystem>
#include <zq_platform/app_dirs.hpp>

#include "persistence.hpp"
#include "routes.hpp"
#include "state.hpp"

namespace fake_daemon {

namespace {

bool flag(const json::value& body, const char* key) {
    const auto* object = body.if_object();
    const auto* value = object ? object->if_contains(key) : nullptr;
    return value && value->is_bool() && value->as_bool();
}

bool locked(State& state) {
    const auto& encryption = state.area("encryption.state");
    const auto* object = encryption.if_object();
    if (!object) return false;
    auto is = [&](const char* key) {
        const auto* v = object->if_contains(key);
        return v && v->is_bool() && v->as_bool();
    };
    return is("initialized") && !is("sessionReady");
}

std::string text(const json::value& body, const char* key) {
    const auto* object = body.if_object();
    const auto* value = object ? object->if_contains(key) : nullptr;
    return value && value->is_string() ? std::string(value->as_string()) : std::string();
}

namespace fs = std::filesystem;

std::uint64_t file_bytes(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) return 0;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

// The local daemon's figures, measured now: the history with its side files, and the daemon's
// log files in the shell's log folder. It keeps no blob vault and no cache.
json::object measured_stats(const Persistence& store) {
    std::uint64_t database = 0;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        auto path = store.history_path();
        path += suffix;
        database += file_bytes(path);
    }
    std::uint64_t logs = 0;
    if (auto dir = zq_platform::resolve_app_log_dir()) {
        std::error_code ec;
        for (fs::directory_iterator it(*dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().starts_with("morvessa-daemon.json."))
                logs += file_bytes(it->path());
    }
    return json::object{{"totalBytes", database + logs},
                        {"databaseBytes", database},
                        {"vaultBytes", 0},
                        {"cacheBytes", 0},
                        {"logsBytes", logs}};
}

}  // namespace

void register_storage_routes(Routes& routes, State& state) {
    state.area("storage.stats") = json::object{{"totalBytes", 5u << 20},
                                               {"databaseBytes", 3u << 20},
                                               {"vaultBytes", 1u << 20},
                                               {"cacheBytes", 768u << 10},
                                               {"logsBytes", 256u << 10}};
    state.area("storage.upgradeBackups") = json::array();
    state.area("search.status") = json::object{{"state", "ready"},
                                               {"reason", nullptr},
                                               {"lastRebuildStartedAtMs", nullptr},
                                               {"lastRebuildCompletedAtMs", nullptr}};
    state.area("diagnostics.capture") =
        json::object{{"mode", "standard"}, {"captureId", nullptr}, {"remainingMs", nullptr}};
    // A reply of the daemon's own export; "path" null makes the route fail as an unavailable one.
    state.area("diagnostics.export") = json::object{
        {"path", "/tmp/morvessa-logs.zip"},
        {"includedFiles", json::array{"daemon.log"}},
        {"since", "2026-01-01T00:00:00Z"},
        {"enginePreparation", json::object{{"flush", "completed"}}},
        {"collection",
         json::object{{"unreadableFiles", json::array()}, {"truncatedFiles", json::array()}}}};
    // What a passphrase change answers: null succeeds, a code text fails with it.
    state.area("encryption.passphraseChangeError") = nullptr;

    routes.add("GET", "/storage/stats", Auth::Session, [](State& s, const Request&, const Params&) {
        if (s.store) return envelope(measured_stats(*s.store));
        return envelope(s.area("storage.stats"));
    });
    routes.add("POST", "/storage/clear-cache", Auth::Session,
               [](State& s, const Request& request, const Params&) {
                   if (!flag(request.json_body().value_or(nullptr), "confirmed"))
                       return error_reply(400, "CONFIRMATION_REQUIRED", "confirmed must be true");
                   if (s.store) return envelope(json::object{{"freedBytes", 0}});
                   auto& stats = s.area("storage.stats").as_object();
                   auto freed = stats["cacheBytes"].to_number<std::int64_t>();
                   stats["totalBytes"] = stats["totalBytes"].to_number<std::int64_t>() - freed;
                   stats["cacheBytes"] = 0;
                   return envelope(json::object{{"freedBytes", freed}});
               });
    routes.add("GET", "/storage/upgrade-backups", Auth::Session,
               [](State& s, const Request&, const Params&) {
                   return envelope(s.area("storage.upgradeBackups"));
               });
    routes.add("DELETE", "/storage/upgrade-backups/{}", Auth::Session,
               [](State& s, const Request& request, const Params& params) {
                   if (!flag(request.json_body().value_or(nullptr), "confirmed"))
                       return error_reply(400, "CONFIRMATION_REQUIRED", "confirmed must be true");
                   auto& list = s.area("storage.upgradeBackups").as_array();
                   for (auto it = list.begin(); it != list.end(); ++it) {
                       if (text(*it, "id") == params[0]) {
                           list.erase(it);
                           return envelope(json::object{{"deleted", true}});
                       }
                   }
                   return error_reply(404, "NOT_FOUND", "no such backup");
               });

    routes.add("GET", "/search/status", Auth::Session, [](State& s, const Request&, const Params&) {
        if (locked(s))
            return error_reply(423, "SESSION_LOCKED", "the encryption session is locked");
        return envelope(s.area("search.status"));
    });
    routes.add(
        "POST", "/search/rebuild", Auth::Session, [](State& s, const Request&, const Params&) {
            if (locked(s))
                return error_reply(423, "SESSION_LOCKED", "the encryption session is locked");
            auto& status = s.area("search.status").as_object();
            if (status["state"] == "rebuilding")
                return error_reply(409, "REBUILD_IN_PROGRESS", "a rebuild is already running");
            // The stand-in rebuilds in an instant: a test scripts "rebuilding" itself to see
            // polling.
            status["state"] = "ready";
            status["lastRebuildStartedAtMs"] = now_ms();
            status["lastRebuildCompletedAtMs"] = now_ms();
            return envelope(json::object{{"started", true}});
        });

    routes.add("GET", "/diagnostics/capture", Auth::Session,
               [](State& s, const Request&, const Params&) {
                   return envelope(json::object{{"capture", s.area("diagnostics.capture")}});
               });
    routes.add("POST", "/diagnostics/capture/start", Auth::Session,
               [](State& s, const Request& request, const Params&) {
                   auto body = request.json_body().value_or(nullptr);
                   const auto* object = body.if_object();
                   const auto* seconds = object ? object->if_contains("durationSeconds") : nullptr;
                   if (!seconds || !seconds->is_number())
                       return bad_request("durationSeconds is required");
                   s.area("diagnostics.capture") =
                       json::object{{"mode", "detailed"},
                                    {"captureId", "capture-" + std::to_string(now_ms())},
                                    {"remainingMs", seconds->to_number<std::int64_t>() * 1000}};
                   return envelope(json::object{{"capture", s.area("diagnostics.capture")}});
               });
    routes.add("POST", "/diagnostics/capture/stop", Auth::Session,
               [](State& s, const Request& request, const Params&) {
                   auto id = text(request.json_body().value_or(nullptr), "captureId");
                   if (id.empty() || id != text(s.area("diagnostics.capture"), "captureId"))
                       return error_reply(404, "CAPTURE_NOT_FOUND", "no such capture");
                   s.area("diagnostics.capture") = json::object{
                       {"mode", "standard"}, {"captureId", nullptr}, {"remainingMs", nullptr}};
                   return envelope(json::object{{"stopped", true}});
               });
    routes.add(
        "PUT", "/diagnostics/debug", Auth::Session,
        [](State& s, const Request& request, const Params&) {
            auto body = request.json_body().value_or(nullptr);
            const auto* object = body.if_object();
            const auto* enabled = object ? object->if_contains("enabled") : nullptr;
            if (!enabled || !enabled->is_bool()) return bad_request("enabled is required");
            auto& general = s.area("settings").as_object()["general"].as_object();
            bool changed = !general.contains("debugMode") || general["debugMode"] != *enabled;
            general["debugMode"] = *enabled;
            return envelope(json::object{{"debugMode", *enabled}, {"restartRequired", changed}});
        });
    routes.add("POST", "/diagnostics/log-export", Auth::Session,
               [](State& s, const Request&, const Params&) {
                   // The local daemon writes no archive of its own: the page then falls back to
                   // the app's export, which takes the daemon's log files from the log folder.
                   if (s.local_daemon)
                       return error_reply(503, "EXPORT_UNAVAILABLE",
                                          "this daemon writes no log archive; the app exports "
                                          "its logs");
                   const auto& reply = s.area("diagnostics.export");
                   if (!reply.is_object() || text(reply, "path").empty())
                       return error_reply(503, "EXPORT_UNAVAILABLE", "log export is unavailable");
                   return envelope(reply);
               });

    routes.add("POST", "/encryption/passphrase", Auth::Session,
               [](State& s, const Request& request, const Params&) {
                   auto body = request.json_body().value_or(nullptr);
                   auto passphrase = text(body, "passphrase");
                   if (passphrase.empty() || text(body, "passphraseConfirmation").empty())
                       return bad_request("passphrase and passphraseConfirmation are required");
                   if (passphrase != text(body, "passphraseConfirmation"))
                       return error_reply(400, "PASSPHRASE_MISMATCH", "the passphrases differ");
                   const auto& failure = s.area("encryption.passphraseChangeError");
                   if (failure.is_string())
                       return error_reply(409, failure.as_string(),
                                          "the passphrase was not changed");
                   s.area("encryption.passphrase") = json::string(passphrase);
                   return envelope(json::object{{"changed", true}});
               });
}

}  // namespace fake_daemon
