#include "zq_shell/app/run.hpp"

#include <zq_webview/gtk.hpp>

namespace zq_shell::app {

StartupError run(std::shared_ptr<const zq_webview::Context> context) {
    auto backend = zq_webview::make_gtk_backend(context, {});
    if (!backend) return {"failed to build the application", backend.error()};
    zq_webview::App app(std::move(backend).value());
    app.set_context(context);

    zq_webview::Handlers handlers;
    handlers.page_load = [](zq_webview::App&, zq_webview::Window& window,
                            zq_webview::PageLoadKind kind, const std::string&) {
        if (kind == zq_webview::PageLoadKind::Finished && window.label() == "main") {
            window.show();
            window.set_focus();
        }
    };
    app.set_handlers(std::move(handlers));

    const int code = app.run([context](zq_webview::App& a) {
        if (const auto* definition = context->window("main")) (void)a.create_window(*definition);
    });
    std::exit(code);
}

}  // namespace zq_shell::app
