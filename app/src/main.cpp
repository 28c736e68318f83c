#include <zq_shell/app/run.hpp>

#include "morvessa_app/application_context.hpp"
#include "morvessa_app/entry.hpp"

int main() {
    return morvessa_app::process_entry(
        [] {
            return morvessa_app::build_application_context(
                std::make_shared<const morvessa_app::AssetTable>());
        },
        [](std::shared_ptr<const zq_webview::Context> context) {
            return zq_shell::app::run(std::move(context)).message;
        });
}
