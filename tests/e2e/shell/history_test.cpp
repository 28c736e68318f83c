// The History page inside the real shell: the stand-in daemon's history listed in the main
// window, and Copy asking the daemon to put an entry back on the clipboard.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "session.hpp"
#include "shell_fixtures.hpp"
#include "shell_page.hpp"
#include "stand_in.hpp"

using namespace zq_e2e;
namespace json = boost::json;

namespace {

json::object entry(const std::string& id, const std::string& text, std::int64_t active_ms) {
    return {{"id", id}, {"kind", "text"}, {"text", text}, {"activeTime", active_ms}};
}

class HistoryE2E : public ShellPageTest {
  protected:
    void SetUp() override {
        ShellPageTest::SetUp();
        if (!set_up_done()) return;
        // The daemon runs before the shell, which adopts it, so its history is seeded first.
        ASSERT_TRUE(daemon->seed_ready());
        // The page shows history only once the shell's content lock is open.
        ASSERT_TRUE(daemon->allow_automatic_unlock());
    }

    void control(const std::string& path, const std::string& body) {
        ASSERT_TRUE(daemon->control(path, body)) << path;
    }
    json::value data(const std::string& key) {
        const auto answer = daemon->get("/__control/data/" + key);
        if (answer.empty()) return nullptr;
        try {
            return json::parse(answer);
        } catch (...) {
            return nullptr;
        }
    }

    void open_shell() {
        std::string error;
        shell = ShellPage::launch(home, x->display(), error);
        ASSERT_TRUE(shell) << error;
    }

    bool truthy(const std::string& script) { return shell->truthy(script); }
    json::value value(const std::string& script) {
        return shell->driver().execute(script).value_or(json::value(nullptr));
    }
    // A screenshot once the page has painted what it shows: two animation frames, then the shot.
    void settled_screenshot(const std::string& name) {
        shell->driver().execute_async(
            "const done = arguments[0];"
            "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
        shell->driver().screenshot(artifacts_dir() / name);
    }
};

}  // namespace

TEST_F(HistoryE2E, TheHistoryListsTheDaemonsEntriesAndCopyRestoresOne) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // Captured oldest first, as the daemon would have seen them; each capture goes on top.
    auto link = entry("link-1", "https://example.com/docs/start", now - 120'000);
    link["linkUrls"] = json::array{"https://example.com/docs/start"};
    for (const auto& record : {entry("code-1", "const answer = 42;", now - 180'000), link,
                               entry("note-1", "Meeting notes\nBring the slides", now - 60'000)})
        control("/__control/clipboard/capture", json::serialize(record));
    open_shell();

    const std::string ids =
        "return [...document.querySelectorAll('[data-testid=\"history-card\"]')]"
        ".map((card) => card.getAttribute('data-entry-id')).join(',');";
    ASSERT_TRUE(eventually([&] { return value(ids) == json::value("note-1,link-1,code-1"); }, 40s))
        << "cards: " << json::serialize(value(ids)) << "\npage: "
        << json::serialize(value("return document.body ? document.body.innerText : null;"));
    // The first entry is selected and previewed.
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const p = document.querySelector('[data-testid=\"clipboard-preview\"]');"
                "return !!p && p.getAttribute('data-entry-id') === 'note-1' &&"
                " p.innerText.includes('Bring the slides');");
        },
        20s));
    settled_screenshot("shell-history-list.png");

    // Select the second entry and copy it from the preview's action bar.
    ASSERT_TRUE(
        truthy("const card = "
               "document.querySelector('[data-testid=\"history-card\"][data-entry-id=\"link-1\"]');"
               "if (!card) return false; card.click(); return true;"));
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const p = document.querySelector('[data-testid=\"clipboard-preview\"]');"
                "return !!p && p.getAttribute('data-entry-id') === 'link-1';");
        },
        10s));
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const bar = document.querySelector('[data-testid=\"clipboard-action-bar\"]');"
                "const copy = bar && bar.querySelector('button[data-action=\"copy\"]');"
                "if (!copy || copy.disabled) return false; copy.click(); return true;");
        },
        10s));
    ASSERT_TRUE(
        eventually([&] { return data("clipboard.restored") == json::array{"link-1"}; }, 10s))
        << json::serialize(data("clipboard.restored"));
    // The copied entry moves to the top of the list.
    EXPECT_TRUE(eventually([&] { return value(ids) == json::value("link-1,note-1,code-1"); }, 10s))
        << json::serialize(value(ids));
    settled_screenshot("shell-history-copied.png");
    EXPECT_EQ(value(ids), json::value("link-1,note-1,code-1"));
}

// Coming back to History with a keyword, while the daemon is slow to say whether the encryption
// session is open: the list shows that it is loading, never "No results" before it has asked.
TEST_F(HistoryE2E, ComingBackToAKeywordSearchShowsLoadingNeverTheEmptyState) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    for (const auto& record : {entry("beta-1", "beta minutes", now - 120'000),
                               entry("alpha-1", "alpha notes", now - 60'000)})
        control("/__control/clipboard/capture", json::serialize(record));
    open_shell();
    const std::string ids =
        "return [...document.querySelectorAll('[data-testid=\"history-card\"]')]"
        ".map((card) => card.getAttribute('data-entry-id')).join(',');";
    ASSERT_TRUE(eventually([&] { return value(ids) == json::value("alpha-1,beta-1"); }, 40s))
        << json::serialize(value(ids));

    ASSERT_TRUE(shell->click("Search and filter"));
    ASSERT_TRUE(eventually(
        [&] {
            return truthy(
                "const input = document.querySelector('[data-testid=\"composite-search-input\"]');"
                "if (!input) return false;"
                "Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')"
                "  .set.call(input, 'alpha');"
                "input.dispatchEvent(new Event('input', { bubbles: true }));"
                "return true;");
        },
        10s));
    ASSERT_TRUE(eventually([&] { return value(ids) == json::value("alpha-1"); }, 20s))
        << json::serialize(value(ids));

    // From here on the page notes any empty state it shows.
    ASSERT_TRUE(
        truthy("window.__emptySeen = false;"
               "new MutationObserver(() => {"
               "  if (document.querySelector('[data-testid=\"history-empty\"]')) "
               "window.__emptySeen = true;"
               "}).observe(document.body, { childList: true, subtree: true });"
               "return true;"));
    control("/__control/script",
            R"({"path": "/encryption/state", "method": "GET", "delayMs": 2500, "times": 8})");
    ASSERT_TRUE(
        truthy("history.pushState({}, '', '/settings');"
               "dispatchEvent(new PopStateEvent('popstate')); return true;"));
    ASSERT_TRUE(eventually(
        [&] { return truthy("return !document.querySelector('[data-testid=\"history-page\"]');"); },
        10s));
    ASSERT_TRUE(
        truthy("history.pushState({}, '', '/history');"
               "dispatchEvent(new PopStateEvent('popstate')); return true;"));
    ASSERT_TRUE(eventually([&] { return value(ids) == json::value("alpha-1"); }, 30s))
        << json::serialize(value(ids)) << "\n"
        << json::serialize(value("return document.body.innerText;"));
    settled_screenshot("shell-history-keyword-back.png");
    EXPECT_EQ(value("return window.__emptySeen;"), json::value(false));
}
