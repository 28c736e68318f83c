#include "shell_page.hpp"

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace json = boost::json;

namespace zq_e2e {

namespace {

constexpr const char* kPageHelpers = R"JS(
window.__zqDaemon = async (method, path, body) => {
  const c = window.__zqCommands;
  const info = await c.getDaemonConnectionInfo();
  const session = await c.getDaemonSession();
  const sep = path.includes('?') ? '&' : '?';
  const r = await fetch(info.baseUrl + path + sep + 'auth=' + encodeURIComponent('Session ' + session.sessionToken), {
    method, headers: {'Content-Type': 'application/json'}, body: body === undefined ? undefined : JSON.stringify(body)});
  return {status: r.status, body: await r.json()};
};
window.__zqClick = (name) => {
  const named = (e) => e.getAttribute('aria-label') === name || e.textContent.trim() === name;
  let el = [...document.querySelectorAll('button, [role=switch], [role=tab], a')].find(named);
  if (!el) {
    const label = [...document.querySelectorAll('label')].find(named);
    el = label && label.querySelector('input');
  }
  if (!el) return false;
  el.click();
  return true;
};
)JS";

std::string quoted(const std::string& text) {
    return json::serialize(json::value(text));
}

// The page may have reloaded since the helpers went in (the app reloads itself on some changes):
// a script that uses them puts them back first.
std::string with_helpers(const std::string& script) {
    return std::string("if (typeof window.__zqClick !== 'function') {") + kPageHelpers + "}\n" +
           script;
}

}  // namespace

std::string ShellPage::missing() {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0) return "Xvfb is not installed";
    if (!std::filesystem::exists("/usr/bin/WebKitWebDriver"))
        return "WebKitWebDriver is not installed";
    if (!std::filesystem::exists(bin_dir() / "morvessa")) return "morvessa is not built";
    if (!std::filesystem::exists(bin_dir() / "dezuvov")) return "the stand-in daemon is not built";
    return {};
}

std::unique_ptr<ShellPage> ShellPage::launch(const Home& home, const std::string& display,
                                             std::string& error,
                                             const std::map<std::string, std::string>& extra_env,
                                             const std::filesystem::path& program) {
    auto env = home.env(display);
    env["ZQ_WEBVIEW_AUTOMATION"] = "1";
    for (const auto& [key, value] : extra_env) env[key] = value;
    auto shell = std::make_unique<ShellPage>();
    shell->driver_ = WebDriver::start(env, home.path() / "driver-output.txt");
    if (!shell->driver_) {
        error = "WebKitWebDriver did not start";
        return nullptr;
    }
    if (!shell->driver_->new_session(program.empty() ? bin_dir() / "morvessa" : program)) {
        error = shell->driver_->last_error();
        return nullptr;
    }
    if (!shell->ready()) {
        error = "the page never got its command table";
        return nullptr;
    }
    // As on a device past its first start: the first-run telemetry notice was answered, so it
    // covers nothing the test clicks.
    if (!shell->truthy("return localStorage.getItem('zq-telemetry-notice-seen') !== null;") &&
        !shell->reload("localStorage.setItem('zq-telemetry-notice-seen', '1');")) {
        error = "the page never came back after its reload";
        return nullptr;
    }
    return shell;
}

bool ShellPage::reload(const std::string& before) {
    // Until the new document is in, the old one still answers, helpers and first screen included;
    // a mark only the old one carries tells them apart.
    driver_->execute(before + " window.__zqReloading = true; location.reload();");
    return eventually([&] { return !truthy("return window.__zqReloading === true;"); },
                      std::chrono::seconds(30)) &&
           ready();
}

bool ShellPage::ready(std::chrono::milliseconds timeout) {
    if (!eventually([&] { return truthy("return typeof window.__zqCommands === 'object';"); },
                    timeout))
        return false;
    driver_->execute(kPageHelpers);
    // The app picks its first screen once the daemon and the content lock have answered, and a
    // click before that can be undone by it: wait for the history or the unlock screen (a page
    // that shows neither carries on after the wait).
    eventually(
        [&] {
            return truthy(
                "return !!document.querySelector('[data-testid=\"history-page\"], "
                "[data-testid=\"unlock-page\"]');");
        },
        std::chrono::seconds(20));
    return true;
}

bool ShellPage::truthy(const std::string& script) {
    auto value = driver_->execute(script);
    return value && value->is_bool() && value->as_bool();
}

json::value ShellPage::page(const std::string& promise_expression) {
    auto result = driver_->execute_async(with_helpers(
        "const done = arguments[0]; Promise.resolve().then(() => " + promise_expression +
        ").then(v => done(JSON.stringify({ok: v})), e => done(JSON.stringify({err: "
        "String(e)})));"));
    if (!result || !result->is_string()) return json::object{{"err", driver_->last_error()}};
    return json::parse(result->as_string());
}

json::value ShellPage::daemon(const std::string& method, const std::string& path) {
    auto answer = page("window.__zqDaemon(" + quoted(method) + ", " + quoted(path) + ")");
    if (const auto* ok = answer.as_object().if_contains("ok")) return *ok;
    return json::object{{"status", 0}, {"body", answer}};
}

bool ShellPage::click(const std::string& name, std::chrono::milliseconds timeout) {
    return eventually(
        [&] { return truthy(with_helpers("return window.__zqClick(" + quoted(name) + ");")); },
        timeout);
}

bool ShellPage::shows_text(const std::string& text, std::chrono::milliseconds timeout) {
    return eventually(
        [&] { return truthy("return document.body.innerText.includes(" + quoted(text) + ");"); },
        timeout);
}

std::string ShellPage::text() {
    auto value = driver_->execute("return document.body.innerText;");
    return value && value->is_string() ? std::string(value->as_string()) : std::string();
}

std::optional<Box> ShellPage::box_of(const std::string& selector) {
    auto v = driver_
                 ->execute("const e = document.querySelector('" + selector +
                           "'); if (!e) return null; const r = e.getBoundingClientRect();"
                           "return [r.left, r.top, r.right, r.bottom].map(Math.round);")
                 .value_or(json::value(nullptr));
    if (!v.is_array() || v.as_array().size() != 4) return std::nullopt;
    const auto& a = v.as_array();
    return Box{
        static_cast<int>(a[0].to_number<double>()), static_cast<int>(a[1].to_number<double>()),
        static_cast<int>(a[2].to_number<double>()), static_cast<int>(a[3].to_number<double>())};
}

bool ShellPage::settled() {
    if (!eventually([&] { return truthy("return document.getAnimations().length === 0;"); }, 20s))
        return false;
    driver_->execute_async(
        "const done = arguments[0];"
        "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
    return true;
}

}  // namespace zq_e2e
