// The shell's own files in the data folder, read through the readers start-up uses: settings.json
// (start-up view with its quick-panel section, and the device-name step that rewrites it),
// visual-effects.json, desktop-preferences.json, device_id.txt and the three update stores. The
// first byte picks the file; the rest is its contents. Each input starts from an empty folder.

#include <string>
#include <zq_desktop/shell_settings/shell_settings.hpp>
#include <zq_platform/device_id.hpp>

#include "app/shell.hpp"
#include "desktop_theme/desktop_theme.hpp"
#include "fuzz_input.hpp"
#include "updater/notify_gate.hpp"
#include "visual_effects_storage.hpp"

namespace {

namespace updater = zq_shell::updater;

void read_update_stores(const std::filesystem::path& dir) {
    auto stores = updater::load_notify_stores(dir);
    (void)updater::version_map_json(stores.skipped);
    (void)updater::version_map_json(stores.last_notified);
    (void)updater::prompt_throttle_json(stores.throttle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zq_fuzz::Selected input;
    if (!zq_fuzz::select(data, size, input)) return 0;
    const auto& dir = zq_fuzz::scratch();
    dir.clear();
    switch (input.selector % 8) {
        case 0: {
            auto path = dir.write("settings.json", input.text);
            (void)zq_desktop::shell_settings::read_shell_settings(path);
            break;
        }
        case 1: {
            auto path = dir.write("settings.json", input.text);
            (void)zq_shell::app::initialize_default_device_name(path, "fuzz-host");
            break;
        }
        case 2: {
            auto path = dir.write(zq_shell::visual_effects::kPreferencesFile, input.text);
            auto loaded = zq_shell::visual_effects::read_visual_effects_preferences(path);
            (void)zq_shell::visual_effects::serialize_stored_effects(loaded.record);
            break;
        }
        case 3:
            dir.write(zq_shell::desktop_theme::kPreferencesFile, input.text);
            (void)zq_shell::desktop_theme::read_follow_preference(dir.path());
            break;
        case 4:
            dir.write(zq_platform::kDeviceIdFileName, input.text);
            (void)zq_platform::load_or_create_device_id(dir.path());
            break;
        case 5:
            dir.write(updater::kLastNotifiedFile, input.text);
            read_update_stores(dir.path());
            break;
        case 6:
            dir.write(updater::kSkippedVersionFile, input.text);
            read_update_stores(dir.path());
            break;
        case 7:
            dir.write(updater::kPromptThrottleFile, input.text);
            read_update_stores(dir.path());
            break;
    }
    return 0;
}
