// The real program, its real quick panel page and the stand-in daemon under a private X server with
// openbox: the toggle shortcut shows the stand-in's entries, ArrowDown and Enter paste the second
// one into the application that had the focus, Escape hides the panel, Enter pastes again on
// every show that follows a paste or a hide by the toggle chord, and a copy the daemon refuses
// leaves the panel open. Enter pastes into a terminal too, with the terminal's own paste chord.
// A panel whose first connection to the daemon failed connects at a later show.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "panel_rig.hpp"

namespace {

using namespace zq_e2e;

const std::vector<std::string> kEntries{"first entry from the stand-in", "second entry to paste",
                                        "third entry"};

class QuickPanelPage : public ::testing::Test {
  protected:
    void SetUp() override {
        auto why = rig_.start(kEntries);
        if (why.find("not installed") != std::string::npos ||
            why.find("not built") != std::string::npos)
            GTEST_SKIP() << why;
        ASSERT_EQ(why, "");
    }

    // Shows the panel and waits until its rows are on screen: resting on the first row widens
    // the window for its preview, which the page does only once the list holds entries.
    void show_with_rows() {
        rig_.toggle();
        ASSERT_TRUE(eventually([&] { return rig_.panel_viewable(); }, 20s)) << rig_.output();
        bool widened = eventually([&] { return rig_.panel_width() >= 700; }, 20s);
        if (!widened && rig_.panel())
            rig_.client().distinct_colours(rig_.panel()->id,
                                           artifacts_dir() / (test_label() + "-panel.ppm"));
        ASSERT_TRUE(widened)
            << "the preview never opened, so the rows never showed\n"
            << rig_.output()
            << loopback_http(rig_.port(), "GET", "/__control/requests").value_or("")
            << loopback_http(rig_.port(), "GET", "/__control/data/clipboard.entries").value_or("");
    }

    PanelRig rig_;
};

TEST_F(QuickPanelPage, ToggleShowsEntriesArrowDownEnterPastesTheSecondAndEscapeHides) {
    show_with_rows();
    // The picture waits for the widened window to be painted (text brings many colours).
    EXPECT_TRUE(eventually([&] {
        return rig_.client().distinct_colours(rig_.panel()->id,
                                              artifacts_dir() / "quick-panel-shell.ppm") > 30;
    }));

    rig_.press({XK_Down});
    rig_.press({XK_Return});
    ASSERT_TRUE(eventually([&] { return rig_.target_text() == kEntries[1]; }, 20s))
        << "target text: " << rig_.target_text() << "\n"
        << rig_.output();
    EXPECT_FALSE(rig_.panel_viewable());
    EXPECT_TRUE(eventually([&] { return rig_.target_focused(); }, 5s));

    show_with_rows();
    rig_.press({XK_Escape});
    EXPECT_TRUE(eventually([&] { return !rig_.panel_viewable(); }, 20s)) << rig_.output();
    EXPECT_TRUE(eventually([&] { return rig_.target_focused(); }, 5s));
}

// Each paste hides the panel and gives the focus back; the next show follows at once, while the
// shell may still be checking the earlier loss of focus.
TEST_F(QuickPanelPage, EnterPastesOnShowAfterShow) {
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("show " + std::to_string(i + 1));
        ASSERT_NO_FATAL_FAILURE(show_with_rows());
        const std::string before = rig_.target_text();
        rig_.press({XK_Return});
        ASSERT_TRUE(eventually([&] { return rig_.target_text() != before; }, 20s))
            << "target text: " << rig_.target_text() << "\n"
            << rig_.output();
        EXPECT_TRUE(eventually([&] { return rig_.target_focused(); }, 5s));
    }
}

// The toggle chord hides an open panel: its Ctrl and Alt reach the page, then the grabbed V hides
// the window, often before the page has answered for the modifiers. The next show's first key
// must still reach the page.
TEST_F(QuickPanelPage, EnterPastesOnTheShowAfterTheChordHidThePanel) {
    show_with_rows();
    rig_.toggle();
    ASSERT_TRUE(eventually([&] { return !rig_.panel_viewable(); }, 20s)) << rig_.output();
    show_with_rows();
    rig_.press({XK_Return});
    EXPECT_TRUE(eventually([&] { return rig_.target_text() == kEntries[0]; }, 20s))
        << "target text: " << rig_.target_text() << "\n"
        << rig_.output();
}

TEST_F(QuickPanelPage, FailedCopyLeavesThePanelOpen) {
    ASSERT_TRUE(rig_.control(
        "script", R"({"path": "/clipboard/restore/e-1", "method": "POST", "status": 500})"));
    show_with_rows();
    rig_.press({XK_Control_L, XK_c});
    ASSERT_TRUE(eventually([&] { return rig_.requested("POST", "/clipboard/restore/e-1"); }, 20s));
    // The page toasts and stays; Escape (handled by the same page) still finds it open and hides
    // it.
    EXPECT_TRUE(rig_.panel_viewable());
    rig_.client().distinct_colours(rig_.panel()->id,
                                   artifacts_dir() / "quick-panel-shell-copy-failed.ppm");
    rig_.press({XK_Escape});
    EXPECT_TRUE(eventually([&] { return !rig_.panel_viewable(); }, 20s));
    EXPECT_EQ(rig_.target_text(), "");
}

// A terminal reads Ctrl+V as a literal ^V for the program inside; Enter pastes the entry into a
// VTE terminal all the same. The program in the terminal writes what it receives, byte for byte,
// to a file.
TEST(QuickPanelTerminal, EnterPastesTheEntryIntoAVteTerminal) {
    PanelRig rig;
    const auto received = rig.home().path() / "terminal-received.txt";
    const auto script = rig.home().path() / "terminal-target.sh";
    {
        std::ofstream out(script);
        out << "#!/bin/sh\n"
               "printf '\\033]0;zq-e2e-terminal\\007'\n"
               "stty raw -echo\n"
               "exec cat > '"
            << received.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    auto why = rig.start(
        kEntries, PasteTarget{"/usr/bin/sakura", {"-x", script.string()}, "zq-e2e-terminal"});
    if (why.find("not installed") != std::string::npos ||
        why.find("not built") != std::string::npos)
        GTEST_SKIP() << why;
    ASSERT_EQ(why, "");

    auto text = [&] {
        std::ifstream in(received, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    rig.toggle();
    ASSERT_TRUE(eventually([&] { return rig.panel_viewable(); }, 20s)) << rig.output();
    ASSERT_TRUE(eventually([&] { return rig.panel_width() >= 700; }, 20s))
        << "the rows never showed\n"
        << rig.output();
    rig.press({XK_Return});
    EXPECT_TRUE(eventually([&] { return text() == kEntries[0]; }, 20s))
        << "the terminal received: " << text() << "\n"
        << rig.output();
    EXPECT_FALSE(rig.panel_viewable());
}

// The panel appears under a pointer resting where it opens: with no movement the row under the
// pointer is not hovered, so Enter pastes the newest entry, not that row.
class QuickPanelRestingPointer : public QuickPanelPage {
  protected:
    void SetUp() override {
        std::vector<std::string> texts;
        for (int i = 1; i <= 12; ++i) texts.push_back("resting entry " + std::to_string(i));
        auto why = rig_.start(texts);
        if (why.find("not installed") != std::string::npos ||
            why.find("not built") != std::string::npos)
            GTEST_SKIP() << why;
        ASSERT_EQ(why, "");
    }
};

TEST_F(QuickPanelRestingPointer, EnterPastesTheNewestEntryNotTheRowUnderTheRestingPointer) {
    // The panel opens centred on the screen: its middle is a row well below the first. The
    // pointer is moved there over the panel of an earlier show, so the page has seen it there,
    // then it rests while the panel is hidden and shown again under it.
    Display* display = rig_.keys_display();
    const int screen = DefaultScreen(display);
    const int x = DisplayWidth(display, screen) / 2;
    const int y = DisplayHeight(display, screen) / 2;
    show_with_rows();
    for (int step : {-12, -6, 0}) {
        XTestFakeMotionEvent(display, screen, x + step, y + step, 0);
        XSync(display, False);
    }
    rig_.press({XK_Escape});
    ASSERT_TRUE(eventually([&] { return !rig_.panel_viewable(); }, 20s)) << rig_.output();

    show_with_rows();
    rig_.client().distinct_colours(rig_.panel()->id,
                                   artifacts_dir() / "quick-panel-resting-pointer.ppm");
    rig_.press({XK_Return});
    EXPECT_TRUE(eventually([&] { return rig_.target_text() == "resting entry 1"; }, 20s))
        << "target text: " << rig_.target_text() << "\n"
        << rig_.output();
}

// The panel's first connection to the daemon fails; once the daemon answers again, the next show
// connects and asks for its list. The stand-in first holds every
// WebSocket upgrade, so each page has exactly one connection attempt waiting there (a page opens
// no other socket while one is opening), then refuses them all: the panel's first attempt has
// failed for sure.
class QuickPanelReconnect : public QuickPanelPage {
  protected:
    void SetUp() override {
        auto why = rig_.start(kEntries, std::nullopt,
                              {{"ZQ_FAKE_DAEMON_SCRIPTS", R"([{"path": "/ws", "hang": true}])"}});
        if (why.find("not installed") != std::string::npos ||
            why.find("not built") != std::string::npos)
            GTEST_SKIP() << why;
        ASSERT_EQ(why, "");
    }

    // The WebSocket upgrades the pages have asked for (the shell's own carry no `auth`).
    long page_upgrades() {
        auto body = loopback_http(rig_.port(), "GET", "/__control/requests");
        if (!body) return 0;
        boost::system::error_code ec;
        auto list = boost::json::parse(*body, ec);
        if (ec || !list.is_array()) return 0;
        return std::ranges::count_if(list.as_array(), [](const boost::json::value& request) {
            const auto& r = request.as_object();
            return r.at("path").as_string() == "/ws" &&
                   std::string_view(r.at("query").as_string()).starts_with("auth=");
        });
    }
};

TEST_F(QuickPanelReconnect, AFailedFirstConnectionIsTriedAgainAtTheNextShow) {
    ASSERT_TRUE(eventually([&] { return page_upgrades() >= 2; }, 60s))
        << "the pages did not both try to connect\n"
        << rig_.output();
    // The daemon refuses from now on, the held attempts first.
    ASSERT_TRUE(rig_.control("scripts/clear", "{}"));
    ASSERT_TRUE(rig_.control("script", R"({"path": "/ws", "status": 503})"));
    ASSERT_TRUE(rig_.control("release", R"({"status": 503})"));

    // Shown while the daemon refuses, the panel says it is unavailable and lists nothing.
    rig_.toggle();
    ASSERT_TRUE(eventually([&] { return rig_.panel_viewable(); }, 20s)) << rig_.output();
    rig_.client().distinct_colours(rig_.panel()->id,
                                   artifacts_dir() / "quick-panel-unavailable.ppm");
    EXPECT_LT(rig_.panel_width(), 700) << "rows showed while the daemon refused";
    rig_.press({XK_Escape});
    ASSERT_TRUE(eventually([&] { return !rig_.panel_viewable(); }, 20s)) << rig_.output();

    // The daemon answers again; the next show connects and asks for the panel's list (the main
    // window's asks for another page size).
    ASSERT_TRUE(rig_.control("scripts/clear", "{}"));
    rig_.toggle();
    ASSERT_TRUE(eventually([&] { return rig_.panel_viewable(); }, 20s)) << rig_.output();
    EXPECT_TRUE(eventually(
        [&] {
            auto body = loopback_http(rig_.port(), "GET", "/__control/requests");
            return body && body->find(R"("path":"/search/query","query":"query=&limit=50)") !=
                               std::string::npos;
        },
        30s))
        << "the panel did not connect when it was shown again\n"
        << rig_.output();
    rig_.client().distinct_colours(rig_.panel()->id,
                                   artifacts_dir() / "quick-panel-reconnected.ppm");

    // The list came after the window was on screen; it is laid out and takes the keys all the
    // same: resting on the newest row widens the window for its preview, and Enter pastes it.
    const bool widened = eventually([&] { return rig_.panel_width() >= 700; }, 20s);
    if (!widened)
        rig_.client().distinct_colours(rig_.panel()->id,
                                       artifacts_dir() / (test_label() + "-panel.ppm"));
    ASSERT_TRUE(widened) << "the recovered panel never opened its preview\n"
                         << rig_.output()
                         << loopback_http(rig_.port(), "GET", "/__control/requests").value_or("");
    rig_.press({XK_Return});
    ASSERT_TRUE(eventually([&] { return rig_.target_text() == kEntries[0]; }, 20s))
        << "target text: " << rig_.target_text() << "\n"
        << rig_.output();
    EXPECT_TRUE(eventually([&] { return rig_.target_focused(); }, 5s));
}

}  // namespace
