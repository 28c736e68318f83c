#include "update_scheduler/skipped_version.hpp"

#include <boost/json.hpp>

#include "update_scheduler/store_file.hpp"

namespace zq_shell::update_scheduler {

namespace json = boost::json;

SkippedVersions load_skipped_versions(const std::filesystem::path& path) {
    auto object = load_store_file(path, kSkippedVersionTarget);
    if (!object) return {};
    SkippedVersions versions;
    for (const auto& member : *object) {
        if (!member.value().is_string()) {
            warn_corrupted_store(path, kSkippedVersionTarget,
                                 "member `" + std::string(member.key()) + "` is not a text");
            return {};
        }
        versions[std::string(member.key())] = std::string(member.value().get_string());
    }
    return versions;
}

zq::Status<std::string> save_skipped_versions(const std::filesystem::path& path,
                                              const SkippedVersions& versions) {
    json::object object;
    for (const auto& [channel, version] : versions) object[channel] = version;
    return save_store_file(path, object);
}

zq::Status<std::string> skip_version_on(SkippedVersionStore& store, std::string_view channel,
                                        std::string version) {
    std::lock_guard lock(store.mutex);
    store.versions[std::string(channel)] = std::move(version);
    return save_skipped_versions(store.path, store.versions);
}

std::optional<std::string> skipped_version_for(SkippedVersionStore& store,
                                               std::string_view channel) {
    std::lock_guard lock(store.mutex);
    auto it = store.versions.find(channel);
    if (it == store.versions.end()) return std::nullopt;
    return it->second;
}

}  // namespace zq_shell::update_scheduler
