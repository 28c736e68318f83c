#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <zq_webview/context.hpp>
#include <zq_webview/headless.hpp>

using namespace zq_webview;
namespace json = boost::json;

namespace {

struct Reply {
    bool answered = false;
    bool ok = false;
    json::value payload;
};

Responder::Sink capture(Reply& r) {
    return [&r](bool ok, json::value payload) {
        r.answered = true;
        r.ok = ok;
        r.payload = std::move(payload);
    };
}

std::shared_ptr<Context> test_context() {
    auto context = std::make_shared<Context>();
    context->product_name = "Morvessa";
    context->version = "1.0.0";
    context->identifier = "app.morvessa.desktop";
    PermissionTable table;
    const PermissionGrant both{{"main", "quick-panel"}, {}, true};
    const PermissionGrant updater{{"updater"}, {}, true};
    table.allowed["plugin:window|close"] = {both, updater};
    table.allowed["plugin:window|hide"] = {both};
    table.allowed["plugin:event|emit"] = {both, updater};
    table.allowed["plugin:app|version"] = {both, updater};
    table.allowed["plugin:opener|open_url"] = {both, updater};
    table.opener_allow = {"mailto:*", "tel:*", "http://*", "https://*"};
    context->permissions = std::make_shared<PermissionTable>(std::move(table));
    return context;
}

class HeadlessApp : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = make_headless_backend();
        app = std::make_unique<App>(backend);
        app->set_context(test_context());
        for (const char* label : {"main", "updater", "stray"}) {
            WindowDefinition d;
            d.label = label;
            ASSERT_TRUE(app->create_window(d));
        }
    }
    Reply call(const std::string& window, const std::string& command, json::object args = {},
               std::string origin = "zq://localhost/index.html") {
        Reply r;
        backend->page_invoke(window, command, std::move(args), capture(r), std::move(origin));
        backend->drain();
        return r;
    }
    std::shared_ptr<HeadlessBackend> backend;
    std::unique_ptr<App> app;
};

}  // namespace

TEST_F(HeadlessApp, FacilityGrantsFollowTheCallingWindow) {
    struct Case {
        const char* window;
        const char* command;
        bool allowed;
    } cases[] = {
        {"main", "plugin:window|hide", true},      {"updater", "plugin:window|hide", false},
        {"updater", "plugin:window|close", true},  {"stray", "plugin:app|version", false},
        {"main", "plugin:window|set_size", false},
    };
    for (const auto& c : cases) {
        auto r = call(c.window, c.command);
        ASSERT_TRUE(r.answered) << c.window << " " << c.command;
        EXPECT_EQ(r.ok, c.allowed) << c.window << " " << c.command;
        if (!c.allowed) {
            EXPECT_EQ(r.payload,
                      json::value(std::string("Command ") + c.command + " not allowed by ACL"));
        }
    }
}

TEST_F(HeadlessApp, OwnCommandsReachTheHandlerFromEveryWindowButNotFromForeignPages) {
    std::vector<std::string> seen;
    Handlers h;
    h.command = [&](App&, Invocation inv) {
        seen.push_back(inv.window_label + ":" + inv.command);
        inv.responder.resolve(json::value("ok"));
    };
    app->set_handlers(std::move(h));
    EXPECT_TRUE(call("stray", "get_device_id").ok);
    EXPECT_TRUE(call("updater", "get_device_id").ok);
    auto foreign = call("main", "get_device_id", {}, "https://evil.example/");
    EXPECT_FALSE(foreign.ok);
    auto lookalike = call("main", "get_device_id", {}, "zq://localhost.evil/");
    EXPECT_FALSE(lookalike.ok);
    EXPECT_EQ(seen, (std::vector<std::string>{"stray:get_device_id", "updater:get_device_id"}));
}

TEST_F(HeadlessApp, OpenUrlHonoursTheAllowList) {
    EXPECT_TRUE(call("main", "plugin:opener|open_url", {{"url", "https://example.com/a"}}).ok);
    EXPECT_TRUE(call("updater", "plugin:opener|open_url", {{"url", "mailto:a@b.c"}}).ok);
    auto refused = call("main", "plugin:opener|open_url", {{"url", "file:///etc/passwd"}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.payload, json::value("Not allowed to open url file:///etc/passwd"));
    EXPECT_FALSE(call("main", "plugin:opener|open_url", {{"url", "ftp://x"}}).ok);
    EXPECT_EQ(backend->opened_urls(),
              (std::vector<std::string>{"https://example.com/a", "mailto:a@b.c"}));
}

// A line break, a NUL or a direction override would let an allowed prefix carry another URL to
// the handler, cut it short, or show a person something else than it opens: refused, with the
// characters spelled out in the error.
TEST_F(HeadlessApp, OpenUrlRefusesHiddenCharactersAndSpellsThemOut) {
    const struct Case {
        std::string url;
        std::string shown;
    } cases[] = {
        {"http://example.com/\nfile:///etc", "http://example.com/\\u000Afile:///etc"},
        {"https://example.com/\r\nX: y", "https://example.com/\\u000D\\u000AX: y"},
        {"https://example.com/a\tb", "https://example.com/a\\u0009b"},
        {std::string("https://example.com/\0.evil", 26), "https://example.com/\\u0000.evil"},
        {"https://example.com/\x1F", "https://example.com/\\u001F"},
        {"https://example.com/\x7F", "https://example.com/\\u007F"},
        {"https://example.com/\u0080", "https://example.com/\\u0080"},
        {"https://example.com/\u0085next", "https://example.com/\\u0085next"},
        {"https://example.com/\u009F", "https://example.com/\\u009F"},
        {"https://example.com/\u200E", "https://example.com/\\u200E"},
        {"https://example.com/\u200F", "https://example.com/\\u200F"},
        {"https://example.com/\u202Aa", "https://example.com/\\u202Aa"},
        {"https://example.com/\u202Egpj.exe", "https://example.com/\\u202Egpj.exe"},
        {"mailto:a@b.c\u2066x\u2069", "mailto:a@b.c\\u2066x\\u2069"},
        {"file:///etc\n", "file:///etc\\u000A"},
        // Every other format character and the line and paragraph separators.
        {"https://example.com/\u061C", "https://example.com/\\u061C"},
        {"https://example.com/a\u2028b", "https://example.com/a\\u2028b"},
        {"https://example.com/a\u2029b", "https://example.com/a\\u2029b"},
        {"https://\uFEFFexample.com/", "https://\\uFEFFexample.com/"},
        {"https://exa\u200Bmple.com/", "https://exa\\u200Bmple.com/"},
        {"https://exa\u00ADmple.com/", "https://exa\\u00ADmple.com/"},
        {"https://example.com/\u180E", "https://example.com/\\u180E"},
        {"https://example.com/\u200D", "https://example.com/\\u200D"},
        {"https://example.com/\u206A", "https://example.com/\\u206A"},
        {"https://example.com/\U000E0001", "https://example.com/\\uE0001"},
        // A stray byte just before one does not hide it.
        {"https://example.com/\xE2\u200B", "https://example.com/\xE2\\u200B"},
    };
    for (const auto& c : cases) {
        auto refused = call("main", "plugin:opener|open_url", {{"url", c.url}});
        ASSERT_TRUE(refused.answered) << c.shown;
        EXPECT_FALSE(refused.ok) << c.shown;
        EXPECT_EQ(refused.payload, json::value("Not allowed to open url " + c.shown));
    }
    EXPECT_TRUE(backend->opened_urls().empty());

    // Their neighbours are ordinary text and open.
    const std::string fine[] = {"https://example.com/ a", "https://example.com/\u00A0\u00E9",
                                "https://example.com/\u2010\u202F\u2065\u3000",
                                "https://example.com/\u0627\u05D0\u1820\U0001F600",
                                "https://example.com/%0A%E2%80%8B"};
    for (const auto& url : fine)
        EXPECT_TRUE(call("main", "plugin:opener|open_url", {{"url", url}}).ok) << url;
    EXPECT_EQ(backend->opened_urls(), std::vector<std::string>(std::begin(fine), std::end(fine)));
}

TEST_F(HeadlessApp, EventsReachEveryWindowOrOne) {
    app->emit("app://shutting-down", nullptr);
    app->emit_to("main", "ui://navigate", json::value("/settings"));
    EXPECT_TRUE(call("updater", "plugin:event|emit", {{"event", "x://y"}, {"payload", 3}}).ok);
    backend->drain();
    auto events = backend->events();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[3].window, "main");
    EXPECT_EQ(events[3].event, "ui://navigate");
    EXPECT_EQ(events[3].payload_json, "\"/settings\"");
    EXPECT_EQ(events[6].payload_json, "3");
}

TEST_F(HeadlessApp, AResponderAnswersOnceAndADroppedOneStillAnswers) {
    Reply r;
    {
        Responder responder(capture(r));
        responder.resolve(1);
        responder.reject("late");
    }
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.payload, json::value(1));
    Reply dropped;
    { Responder responder(capture(dropped)); }
    EXPECT_TRUE(dropped.answered);
    EXPECT_FALSE(dropped.ok);
}

TEST_F(HeadlessApp, ClosingTheLastWindowAsksToExitAndMayBePrevented) {
    int asked = 0;
    bool prevent = true;
    Handlers h;
    h.exit_requested = [&](App&, ExitRequested& request) {
        ++asked;
        EXPECT_FALSE(request.code.has_value());
        if (prevent) request.prevent_exit();
    };
    app->set_handlers(std::move(h));
    backend->user_close("updater");
    backend->user_close("stray");
    EXPECT_EQ(asked, 0);
    backend->user_close("main");
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(backend->exit_code());
    prevent = false;
    WindowDefinition d;
    d.label = "main";
    ASSERT_TRUE(app->create_window(d));
    backend->user_close("main");
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(backend->exit_code(), 0);
}

TEST_F(HeadlessApp, RequestedExitCarriesItsCode) {
    std::optional<int> seen;
    Handlers h;
    h.exit_requested = [&](App&, ExitRequested& request) { seen = request.code; };
    h.exit = [&](App&, const Exit& e) { EXPECT_EQ(e.code, 7); };
    app->set_handlers(std::move(h));
    app->request_exit(7);
    backend->drain();
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(backend->exit_code(), 7);
}

TEST(Glob, MatchesStarsAcrossSlashes) {
    EXPECT_TRUE(glob_match("https://*", "https://a/b/c"));
    EXPECT_TRUE(glob_match("main", "main"));
    EXPECT_FALSE(glob_match("main", "main2"));
    EXPECT_TRUE(glob_match("*a*b", "xxaxxb"));
    EXPECT_FALSE(glob_match("http://*", "https://x"));
}

TEST(StateRegistry, FirstRegistrationWins) {
    StateRegistry states;
    EXPECT_TRUE(states.manage(std::make_shared<int>(1)));
    EXPECT_FALSE(states.manage(std::make_shared<int>(2)));
    EXPECT_EQ(*states.state<int>(), 1);
    EXPECT_EQ(states.state<double>(), nullptr);
}
