#include "visual_effects_storage.hpp"

#include <boost/json.hpp>
#include <zq_json/document.hpp>
#include <zq_observability/log.hpp>
#include <zq_platform/atomic_write.hpp>
#include <zq_platform/private_files.hpp>
#include <zq_platform/small_file.hpp>

namespace zq_shell::visual_effects {

namespace fs = std::filesystem;
namespace json = boost::json;
namespace log = zq_observability::log;

namespace {

template <class E, std::size_t N>
std::optional<E> enum_of(const json::value& v, const std::array<std::string_view, N>& texts) {
    if (!v.is_string()) return std::nullopt;
    for (std::size_t i = 0; i < N; ++i)
        if (v.as_string() == texts[i]) return static_cast<E>(i);
    return std::nullopt;
}

constexpr std::array<std::string_view, 3> kModes{"auto", "effects", "smooth"};
constexpr std::array<std::string_view, 2> kAuto{"effects", "smooth"};
constexpr std::array<std::string_view, 3> kEvidence{"capable", "constrained", "unknown"};

std::optional<std::uint32_t> u32_of(const json::value& v) {
    if (v.is_uint64() && v.as_uint64() <= UINT32_MAX)
        return static_cast<std::uint32_t>(v.as_uint64());
    if (v.is_int64() && v.as_int64() >= 0 && v.as_int64() <= UINT32_MAX)
        return static_cast<std::uint32_t>(v.as_int64());
    return std::nullopt;
}

}  // namespace

zq::Result<StoredEffects, std::string> parse_stored_effects(std::string_view bytes) {
    auto document = zq_json::parse_document(bytes);
    if (!document) return zq::fail(std::move(document).error());
    if (!document->repeated.empty())
        return zq::fail("duplicate field `" + document->repeated.front().substr(1) + "`");
    if (!document->root.is_object()) return zq::fail(std::string("expected an object"));
    const auto& o = document->root.as_object();
    StoredEffects r;
    if (const auto* v = o.if_contains("schemaVersion")) {
        auto n = u32_of(*v);
        if (!n) return zq::fail(std::string("schemaVersion: expected an unsigned 32-bit number"));
        r.schema_version = *n;
    }
    if (const auto* v = o.if_contains("policyVersion")) {
        auto n = u32_of(*v);
        if (!n) return zq::fail(std::string("policyVersion: expected an unsigned 32-bit number"));
        r.policy_version = *n;
    }
    if (const auto* v = o.if_contains("mode")) {
        auto m = enum_of<EffectsMode>(*v, kModes);
        if (!m) return zq::fail(std::string("mode: unknown variant"));
        r.mode = *m;
    }
    if (const auto* v = o.if_contains("nextAuto"); v && !v->is_null()) {
        auto a = enum_of<AutoResult>(*v, kAuto);
        if (!a) return zq::fail(std::string("nextAuto: unknown variant"));
        r.next_auto = *a;
    }
    if (const auto* v = o.if_contains("evidenceClass")) {
        auto e = enum_of<EvidenceClass>(*v, kEvidence);
        if (!e) return zq::fail(std::string("evidenceClass: unknown variant"));
        r.evidence_class = *e;
    }
    return r;
}

std::string serialize_stored_effects(const StoredEffects& r) {
    json::object o;
    o["schemaVersion"] = r.schema_version;
    o["policyVersion"] = r.policy_version;
    o["mode"] = kModes[static_cast<std::size_t>(r.mode)];
    if (r.next_auto)
        o["nextAuto"] = kAuto[static_cast<std::size_t>(*r.next_auto)];
    else
        o["nextAuto"] = nullptr;
    o["evidenceClass"] = kEvidence[static_cast<std::size_t>(r.evidence_class)];
    return json::serialize(o);
}

LoadedEffects read_visual_effects_preferences(const std::optional<fs::path>& path) {
    if (!path) return {StoredEffects{}, false};
    auto failure = [](const std::string& source) {
        log::warn("zq_shell::visual_effects_storage",
                  "visual preferences unavailable; preserving file",
                  {{"error_kind", "visual_effects_read"}, {"source", source}});
        return LoadedEffects{StoredEffects{}, false};
    };
    // Never more than the format's 4,096 bytes, and only from a regular file: a FIFO in its
    // place would hold up the start, and so the quit waiting for it.
    auto read = zq_platform::read_small_file(*path, zq_platform::kVisualEffectsFileLimit);
    if (!read) {
        const auto& error = read.error();
        if (error.fault == zq_platform::SmallFileFault::missing) return {StoredEffects{}, true};
        if (error.fault == zq_platform::SmallFileFault::too_large)
            return failure("preferences too large");
        return failure(path->string() + ": " + error.message());
    }
    const std::string& bytes = *read;
    auto parsed = parse_stored_effects(bytes);
    if (!parsed) return failure(parsed.error());
    if (parsed->schema_version != 1) return failure("unsupported preferences version");
    return {*parsed, true};
}

zq::Status<std::string> write_visual_effects_preferences(const std::optional<fs::path>& path,
                                                         bool writable,
                                                         const StoredEffects& record) {
    if (!writable || !path) return zq::fail(std::string("visual preferences are read-only"));
    if (!path->has_parent_path()) return zq::fail(std::string("missing preferences directory"));
    std::error_code ec;
    ec = zq_platform::create_private_folders(path->parent_path());
    if (ec) return zq::fail(path->parent_path().string() + ": " + ec.message());
    auto written =
        zq_platform::write_file_via_unique_temporary(*path, serialize_stored_effects(record));
    if (!written)
        return zq::fail(written.error().path.string() + ": " + written.error().error.message());
    return zq::ok();
}

}  // namespace zq_shell::visual_effects
