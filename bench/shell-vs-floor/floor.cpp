// The floor: the least a GTK + WebKitGTK window program does to show a page the way the shell
// does. Same custom scheme (secure, CORS-enabled), one document-start user script that wraps the
// message handler, a script message handler that answers with a reply, a borderless 900 × 600
// window created hidden and shown once the page says it is ready. Nothing else: no daemon, no
// runtime, no React. The shell's figures are read against this program's.
//
//   bench-floor        (prints "REVEALED" when the window is shown; with FLOOR_AUTOMATION=1 it
//                       lets WebKit's WebDriver drive its page, as the harness drives the shell's
//                       to time round trips)
//
// It paints the way the shell does on the same machine: without GL compositing where no GPU
// render node exists, since that choice alone moves start and memory more than anything else.
//
// Needs the Debian packages libgtk-3-dev and libwebkit2gtk-4.1-dev.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr const char* kPage = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>floor</title>
<style>body{font-family:sans-serif;margin:0;background:#fafafa;color:#222}
main{padding:24px}</style></head>
<body><main><h1>Floor</h1><p>A bare page served from the custom scheme.</p></main>
<script>
  function call(cmd) { return window.__ZQ_IPC__.postMessage(JSON.stringify({cmd: cmd, args: {}})); }
  document.addEventListener('DOMContentLoaded', () => { void call('ready'); });
</script></body></html>)";

// The shell's bridge script, in the same shape: a frozen wrapper over the message handler.
constexpr const char* kBridge = R"((function(){
  if (window.__ZQ_IPC__) return;
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zq;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  Object.defineProperty(window, '__ZQ_IPC__', {value: Object.freeze({postMessage:
    function(json){ return post(String(json)); }}), writable: false, configurable: false});
})();)";

struct Floor {
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    bool revealed = false;
};

void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
    GBytes* bytes = g_bytes_new_static(kPage, std::char_traits<char>::length(kPage));
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    webkit_uri_scheme_response_set_content_type(response, "text/html");
    webkit_uri_scheme_response_set_status(response, 200, "OK");
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// The harness reads these lines as they come; one it never sees should say so.
void flush_stdout() {
    if (std::fflush(stdout) != 0) std::perror("bench-floor: stdout");
}

// Whether /dev/dri offers a render node ("renderD…"), i.e. a GPU that GL compositing can use.
bool has_gpu_render_node() {
    GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
    if (!dir) return false;
    bool found = false;
    while (const char* name = g_dir_read_name(dir))
        found = found || g_str_has_prefix(name, "renderD");
    g_dir_close(dir);
    return found;
}

bool automation_requested() {
    const char* value = std::getenv("FLOOR_AUTOMATION");
    return value && std::string_view(value) == "1";
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                    gpointer data) {
    auto* floor = static_cast<Floor*>(data);
    gchar* raw = jsc_value_to_string(message);
    const std::string body = raw ? raw : "";
    g_free(raw);
    if (body.find(R"("cmd":"ready")") != std::string::npos && !floor->revealed) {
        floor->revealed = true;
        gtk_widget_show(floor->window);
        std::printf("REVEALED\n");
        flush_stdout();
    }
    // The same answer record the shell's bridge gives.
    JSCValue* value =
        jsc_value_new_string(jsc_value_get_context(message), R"({"ok":true,"payload":null})");
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
    return TRUE;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "bench-floor");
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession*, gpointer floor) -> WebKitWebView* {
                         return static_cast<Floor*>(floor)->view;
                     }),
                     data);
}

gboolean on_quit(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    Floor floor;

    // A persistent data store under the home, as the shell keeps one.
    const std::string base = std::string(g_get_user_data_dir()) + "/bench-floor";
    const std::string cache = std::string(g_get_user_cache_dir()) + "/bench-floor";
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    webkit_web_context_register_uri_scheme(context, "zq", on_scheme_request, nullptr, nullptr);
    auto* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "zq");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "zq");

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script =
        webkit_user_script_new(kBridge, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "zq", nullptr);
    g_signal_connect(content, "script-message-with-reply-received::zq", G_CALLBACK(on_message),
                     &floor);

    const bool automation = automation_requested();
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &floor);
    }
    WebKitSettings* settings = webkit_settings_new();
    if (!has_gpu_render_node())
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    floor.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                              "user-content-manager", content, "settings", settings,
                                              "is-controlled-by-automation", automation, nullptr));
    g_object_unref(settings);
    floor.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(floor.window), "floor");
    gtk_window_set_default_size(GTK_WINDOW(floor.window), 900, 600);
    gtk_window_set_decorated(GTK_WINDOW(floor.window), FALSE);
    gtk_container_add(GTK_CONTAINER(floor.window), GTK_WIDGET(floor.view));
    gtk_widget_show(GTK_WIDGET(floor.view));
    g_signal_connect(floor.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    g_unix_signal_add(SIGTERM, on_quit, nullptr);
    g_unix_signal_add(SIGINT, on_quit, nullptr);

    webkit_web_view_load_uri(floor.view, "zq://localhost/index.html");
    gtk_main();
    g_object_unref(content);
    g_object_unref(context);
    g_object_unref(data);
    return 0;
}
