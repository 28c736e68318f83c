// The real program pasting into xterm, which reads Ctrl+V as "insert the next key literally" and
// pastes with Shift+Insert from the primary selection (from the clipboard when selectToClipboard
// is on). A small program in the terminal turns on bracketed paste, as bash does, and writes what
// it receives, byte for byte, to a file: a paste arrives framed as one, so a shell inserts it as
// text instead of running its lines.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "panel_rig.hpp"
#include "x11_clipboard_clients.hpp"

// clang-format off
#include <X11/Xatom.h>  // after the rig: Xlib comes in there
// clang-format on

namespace {

using namespace zq_e2e;

constexpr const char* kXterm = "/usr/bin/xterm";
const std::string kPasteStart = "\x1b[200~";
const std::string kPasteEnd = "\x1b[201~";

// A program where the user selected a text: it owns the primary selection on its own connection
// and serves the text, and notes the requests it answers and when another client takes it over.
class PrimaryHolder {
  public:
    PrimaryHolder(const std::string& display, std::string text) : text_(std::move(text)) {
        display_ = XOpenDisplay(display.c_str());
        if (!display_ || pipe(stop_) != 0) return;
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        utf8_ = XInternAtom(display_, "UTF8_STRING", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        XSetSelectionOwner(display_, XA_PRIMARY, window_, CurrentTime);
        owned_ = XGetSelectionOwner(display_, XA_PRIMARY) == window_;
        thread_ = std::thread([this] { serve(); });
    }
    ~PrimaryHolder() {
        if (thread_.joinable()) {
            (void)!write(stop_[1], "x", 1);
            thread_.join();
        }
        for (int fd : stop_)
            if (fd >= 0) close(fd);
        if (display_) XCloseDisplay(display_);
    }
    bool owned() const { return owned_; }
    Window window() const { return window_; }
    bool lost() const { return lost_; }
    int requests() const { return requests_; }

  private:
    void serve() {
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == SelectionClear) lost_ = true;
                if (event.type == SelectionRequest) answer(event.xselectionrequest);
            }
            if (poll(fds, 2, -1) > 0 && (fds[1].revents & POLLIN)) return;
        }
    }
    void answer(const XSelectionRequestEvent& request) {
        ++requests_;
        XSelectionEvent reply = refusal_of(request);
        reply.property = request.property;
        if (request.target == targets_) {
            Atom offered[] = {targets_, utf8_, XA_STRING};
            XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(offered), 3);
        } else if (request.target == utf8_ || request.target == XA_STRING) {
            XChangeProperty(display_, request.requestor, request.property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(text_.data()),
                            static_cast<int>(text_.size()));
        } else {
            reply.property = 0;
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
    }

    std::string text_;
    Display* display_ = nullptr;
    Window window_ = 0;
    Atom utf8_ = 0, targets_ = 0;
    int stop_[2] = {-1, -1};
    bool owned_ = false;
    std::atomic<bool> lost_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

class XtermPaste : public ::testing::Test {
  protected:
    // Starts the program with xterm in front; `resources` go to xterm as -xrm lines.
    std::string start(const std::vector<std::string>& texts,
                      const std::vector<std::string>& resources = {}) {
        const auto script = rig_.home().path() / "xterm-target.sh";
        {
            std::ofstream out(script);
            out << "#!/bin/sh\n"
                   "printf '\\033[?2004h'\n"
                   "stty raw -echo\n"
                   "exec cat > '"
                << received().string() << "'\n";
        }
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::vector<std::string> args;
        for (const auto& line : resources) {
            args.emplace_back("-xrm");
            args.push_back(line);
        }
        args.insert(args.end(), {"-T", "zq-e2e-xterm", "-e", script.string()});
        auto why = rig_.start(texts, PasteTarget{kXterm, args, "zq-e2e-xterm"});
        if (!why.empty()) return why;
        if (!eventually([&] { return std::filesystem::exists(received()); }, 20s))
            return "the program in the terminal did not start";
        return {};
    }

    std::filesystem::path received() { return rig_.home().path() / "terminal-received.txt"; }
    std::string text() {
        std::ifstream in(received(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void show_with_rows() {
        rig_.toggle();
        ASSERT_TRUE(eventually([&] { return rig_.panel_viewable(); }, 20s)) << rig_.output();
        ASSERT_TRUE(eventually([&] { return rig_.panel_width() >= 700; }, 20s))
            << "the rows never showed\n"
            << rig_.output();
    }

    // Escape, as the user's next key, reaches the program as itself.
    void expect_escape_arrives_after(const std::string& before) {
        ASSERT_TRUE(eventually([&] { return rig_.target_focused(); }, 20s));
        rig_.press({XK_Escape});
        EXPECT_TRUE(eventually([&] { return text() == before + "\x1b"; }, 20s))
            << "the terminal received: " << ::testing::PrintToString(text());
    }

    PanelRig rig_;
};

#define SKIP_WHEN_MISSING(why)                              \
    if ((why).find("not installed") != std::string::npos || \
        (why).find("not built") != std::string::npos)       \
        GTEST_SKIP() << (why);                              \
    ASSERT_EQ((why), "")

class XtermPasteResources : public XtermPaste,
                            public ::testing::WithParamInterface<std::vector<std::string>> {};

// A two-line entry arrives as one paste and the next key as itself; whoever held the primary
// selection before has lost it to the shell.
TEST_P(XtermPasteResources, TheEntryArrivesAsTextAndTheNextKeyAsItself) {
    auto why = start({"echo one\necho two", "second entry"}, GetParam());
    SKIP_WHEN_MISSING(why);
    PrimaryHolder earlier(rig_.display(), "an earlier selection");
    ASSERT_TRUE(earlier.owned());

    show_with_rows();
    rig_.press({XK_Return});
    // xterm hands a pasted line break to the program as a carriage return.
    const std::string pasted = kPasteStart + "echo one\recho two" + kPasteEnd;
    ASSERT_TRUE(eventually([&] { return text() == pasted; }, 20s))
        << "the terminal received: " << ::testing::PrintToString(text()) << "\n"
        << rig_.output();
    EXPECT_FALSE(rig_.panel_viewable());
    EXPECT_NE(XGetSelectionOwner(rig_.keys_display(), XA_PRIMARY), earlier.window());
    EXPECT_TRUE(eventually([&] { return earlier.lost(); }, 20s));
    expect_escape_arrives_after(pasted);
}

INSTANTIATE_TEST_SUITE_P(Resources, XtermPasteResources,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{
                                               "XTerm*selectToClipboard: true"}),
                         [](const auto& info) {
                             return info.param.empty() ? std::string("Defaults")
                                                       : std::string("SelectToClipboard");
                         });

// An image has no text for the terminal: no key goes out and the earlier selection stays where
// it was.
TEST_F(XtermPaste, AnImageEntrySendsNoKey) {
    auto why = start({});
    SKIP_WHEN_MISSING(why);
    const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    boost::json::array entries{clipboard_entry("e-1", "image", "", now - 60'000),
                               clipboard_entry("e-2", "text", "a text entry", now - 120'000)};
    ASSERT_TRUE(rig_.control("data", boost::json::serialize(boost::json::object{
                                         {"key", "clipboard.entries"}, {"value", entries}})));
    PrimaryHolder earlier(rig_.display(), "an earlier selection");
    ASSERT_TRUE(earlier.owned());

    show_with_rows();
    rig_.press({XK_Return});
    // The entry was put on the clipboard and the terminal has the focus back: the paste has
    // given up by the time the user's next keys arrive there.
    ASSERT_TRUE(eventually([&] { return rig_.requested("POST", "/clipboard/restore/e-1"); }, 20s))
        << rig_.output();
    ASSERT_TRUE(eventually([&] { return !rig_.panel_viewable() && rig_.target_focused(); }, 20s));
    expect_escape_arrives_after("");
    rig_.press({XK_z});
    EXPECT_TRUE(eventually([&] { return text() == "\x1bz"; }, 20s))
        << "the terminal received: " << ::testing::PrintToString(text());
    EXPECT_EQ(XGetSelectionOwner(rig_.keys_display(), XA_PRIMARY), earlier.window());
    EXPECT_FALSE(earlier.lost());
    EXPECT_EQ(earlier.requests(), 0);
}

}  // namespace
