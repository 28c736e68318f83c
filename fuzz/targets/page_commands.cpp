// The pages' command arguments, read by the shell's own command list: the first byte picks one of
// the commands, the rest is the `args` object of the page's message. Every parameter's reader
// and the trace reader run exactly as the dispatcher runs them before a command's body.

#include <boost/json.hpp>
#include <memory>
#include <zq_json/document.hpp>
#include <zq_webview/app.hpp>
#include <zq_webview/headless.hpp>

#include "commands/invocation.hpp"
#include "commands/registry.hpp"
#include "fuzz_input.hpp"

namespace {

namespace commands = zq_shell::commands;

// The shell registers its shared states at start; a command whose state is missing is refused
// before its arguments are read. The fuzz target has no running shell, so it asks the argument
// readers alone: the command list as declared, less its state parameters.
const std::vector<commands::CommandSpec>& argument_readers() {
    static const auto specs = [] {
        std::vector<commands::CommandSpec> out;
        for (const auto& spec : zq_shell::command_registry::command_list()) {
            commands::CommandSpec reader = spec;
            std::erase_if(reader.params, [](const commands::ParamSpec& p) {
                return p.kind == commands::ParamSpec::Kind::State;
            });
            reader.body = nullptr;
            out.push_back(std::move(reader));
        }
        return out;
    }();
    return specs;
}

zq_webview::App& app() {
    static zq_webview::App instance(zq_webview::make_headless_backend());
    return instance;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zq_fuzz::Selected input;
    if (!zq_fuzz::select(data, size, input)) return 0;
    const auto& specs = argument_readers();
    const auto& spec = specs[input.selector % specs.size()];
    auto document = zq_json::parse_document(input.text);
    if (!document || !document->root.is_object()) return 0;
    zq_webview::Invocation invocation;
    invocation.command = spec.name;
    invocation.args = std::move(document->root.as_object());
    invocation.window_label = "main";
    invocation.origin = "zq://localhost";
    invocation.repeated = std::move(document->repeated);
    (void)commands::read_parameters(app(), invocation, spec, invocation.repeated);
    return 0;
}
