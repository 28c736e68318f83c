// The shipped program with one difference, for whole-program updater tests: its updater asks the
// stand-in release server named by the environment, trusts that server's throw-away CA and checks
// packages against that server's key. The shipped `morvessa` reads none of this: its key is
// compiled in, its hosts are build settings and it trusts only the system's store.
//
//   ZQ_TEST_RELEASE_ORIGIN   https://127.0.0.1:<port> (primary and fallback endpoints alike)
//   ZQ_TEST_RELEASE_CA_FILE  the server's CA (PEM)
//   ZQ_TEST_RELEASE_PUBKEY   the server's minisign public key (base64 of the key file)

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <zq_shell/app/run.hpp>
#include <zq_webview/app.hpp>

#include "morvessa_app/application_context.hpp"
#include "morvessa_app/entry.hpp"
#include "updater/app_side.hpp"
#include "updater/check.hpp"

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The release server the test started, in place of the build's. A test program without one is a
// mistake of its test: it must not silently ask the real release hosts.
void use_test_release_server(zq_webview::App& app) {
    const auto origin = variable("ZQ_TEST_RELEASE_ORIGIN");
    const auto ca_file = variable("ZQ_TEST_RELEASE_CA_FILE");
    const auto pubkey = variable("ZQ_TEST_RELEASE_PUBKEY");
    if (origin.empty() || ca_file.empty() || pubkey.empty()) {
        // The exit status says it even when this note cannot be written.
        (void)std::fprintf(
            stderr,
            "zq-updater-program: ZQ_TEST_RELEASE_ORIGIN, ZQ_TEST_RELEASE_CA_FILE and "
            "ZQ_TEST_RELEASE_PUBKEY must all be set\n");
        std::exit(2);
    }
    auto facility =
        std::make_shared<zq_shell::updater::UpdaterFacility>(*zq_shell::updater::facility_of(app));
    facility->primary_origin = origin;
    facility->fallback_origin = origin;
    facility->config.ca_file = ca_file;
    facility->config.pubkey = pubkey;
    app.manage(facility);
}

}  // namespace

int main() {
    return morvessa_app::process_entry(
        [] {
            return morvessa_app::build_application_context(
                std::make_shared<const morvessa_app::AssetTable>());
        },
        [](std::shared_ptr<const zq_webview::Context> context) {
            return zq_shell::app::run(std::move(context), use_test_release_server).message;
        });
}
