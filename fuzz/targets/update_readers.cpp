// What the updater reads from outside: a release manifest (and the version and date in it), the
// minisign public key and signature texts, and the environment and files that decide how the
// program was installed. The first byte picks the reader.

#include <openssl/evp.h>

#include <array>
#include <optional>
#include <string>
#include <vector>
#include <zq_daemon_contract/startup_status.hpp>
#include <zq_platform/app_dirs.hpp>
#include <zq_webview/updater/minisign.hpp>
#include <zq_webview/updater/release.hpp>

#include "fuzz_input.hpp"
#include "updater/install_kind.hpp"

namespace {

namespace zu = zq_webview::updater;

// Signatures are checked against a fixed key, so that a saved valid signature reaches the
// trusted-comment checks behind the signature itself.
constexpr std::array<std::uint8_t, 32> kSeed = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
constexpr std::array<std::uint8_t, 8> kKeyId = {0x5a, 0x51, 0x46, 0x55, 0x5a, 0x5a, 0x45, 0x52};
constexpr std::string_view kMessage = "the package bytes";

zu::MinisignPublicKey fixed_key() {
    zu::MinisignPublicKey key;
    key.key_id = kKeyId;
    EVP_PKEY* pkey =
        EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, kSeed.data(), kSeed.size());
    std::size_t length = key.key.size();
    EVP_PKEY_get_raw_public_key(pkey, key.key.data(), &length);
    EVP_PKEY_free(pkey);
    return key;
}

// The install-kind inputs, one per line: ZQ_PORTABLE, APPIMAGE, APPDIR, the executable's path.
void detect_install_kind(std::string_view text) {
    std::array<std::optional<std::string>, 4> fields;
    for (auto& field : fields) {
        if (text.empty()) break;
        auto end = text.find('\n');
        field = std::string(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    zq_platform::EnvReader env = [&](const char* name) -> std::optional<std::string> {
        std::string_view n(name);
        if (n == "ZQ_PORTABLE") return fields[0];
        if (n == "APPIMAGE") return fields[1];
        if (n == "APPDIR") return fields[2];
        return std::nullopt;
    };
    std::optional<std::filesystem::path> executable;
    if (fields[3]) executable = std::filesystem::path(*fields[3]);
    zq_shell::updater::InstallKindProbe probe;
    probe.portable_data_dir = [&] {
        return zq_platform::detect_portable_data_dir(env, executable);
    };
    probe.running_appimage = [&] { return zq_platform::running_appimage(env, executable); };
    probe.executable = [&] { return executable; };
    // The package managers are separate programs; asking them is not reading input.
    probe.dpkg_lists = [](const std::filesystem::path&) { return false; };
    probe.rpm_owns = [](const std::filesystem::path&) { return false; };
    auto kind = zq_shell::updater::detect_install_kind_with(probe);
    (void)zq_shell::updater::install_kind_name(kind);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zq_fuzz::Selected input;
    if (!zq_fuzz::select(data, size, input)) return 0;
    switch (input.selector % 6) {
        case 0:
            if (auto manifest = zu::parse_manifest(input.text)) {
                (void)zq_daemon_contract::startup::version_is_newer(manifest->version, "1.0.0");
                if (manifest->pub_date) (void)zu::display_text(*manifest->pub_date);
            }
            break;
        case 1:
            if (auto time = zu::parse_rfc3339(input.text)) (void)zu::display_text(*time);
            break;
        case 2:
            (void)zu::parse_public_key(input.text);
            break;
        case 3: {
            static const auto key = fixed_key();
            std::vector<std::uint8_t> message(kMessage.begin(), kMessage.end());
            (void)zu::verify_signature(message, input.text, key);
            break;
        }
        case 4:
            (void)zu::base64_decode(input.text);
            break;
        case 5:
            detect_install_kind(input.text);
            break;
    }
    return 0;
}
