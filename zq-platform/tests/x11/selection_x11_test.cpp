// The primary selection as another X client sees it when the shell offers a text, and the
// clipboard read with nobody holding it (skipped when Xvfb is not installed).

#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <optional>
#include <zq_platform/selection.hpp>

// clang-format off
#include "x11/x11_test_support.hpp"  // after our headers: Xlib defines Status
#include <X11/Xatom.h>
// clang-format on

namespace zq_platform {
namespace {

using namespace std::chrono_literals;

struct Converted {
    std::string type;
    std::string data;
};

// What the owner of PRIMARY answers for `target`, as a pasting client asks; none when refused.
std::optional<Converted> convert_primary(Display* d, Window w, const char* target) {
    const Atom property = XInternAtom(d, "ZQ_TEST_PASTE", False);
    XConvertSelection(d, XA_PRIMARY, XInternAtom(d, target, False), property, w, CurrentTime);
    XFlush(d);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    XEvent event{};
    while (!XCheckTypedWindowEvent(d, w, SelectionNotify, &event)) {
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, 100);
    }
    if (event.xselection.property == 0) return std::nullopt;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, w, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                       &after, &data);
    Converted out;
    char* name = type ? XGetAtomName(d, type) : nullptr;
    out.type = name ? name : "";
    if (name) XFree(name);
    if (format == 8 && data) out.data.assign(reinterpret_cast<char*>(data), count);
    if (format == 32 && data) {
        for (unsigned long i = 0; i < count; ++i) {
            char* atom = XGetAtomName(d, reinterpret_cast<Atom*>(data)[i]);
            out.data += std::string(atom ? atom : "?") + " ";
            if (atom) XFree(atom);
        }
    }
    if (data) XFree(data);
    return out;
}

class X11Selections : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        session_ = &zq_test::shared_xvfb(error);
        if (!error.empty()) GTEST_SKIP() << error;
        display_ = XOpenDisplay(session_->display().c_str());
        ASSERT_NE(display_, nullptr);
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        auto opened = open_x11_text_selections(session_->display().c_str());
        ASSERT_TRUE(opened) << opened.error();
        selections_ = std::move(opened).value();
    }
    void TearDown() override {
        selections_.reset();
        if (display_) XCloseDisplay(display_);
    }

    zq_test::XvfbSession* session_ = nullptr;
    Display* display_ = nullptr;
    Window window_ = 0;
    std::unique_ptr<TextSelections> selections_;
};

TEST_F(X11Selections, AnOfferedTextIsServedInEachTextTargetUntilAnotherClientTakesIt) {
    ASSERT_TRUE(selections_->offer_primary("line one\nline two \xC3\xA9"));
    auto utf8 = convert_primary(display_, window_, "UTF8_STRING");
    ASSERT_TRUE(utf8);
    EXPECT_EQ(utf8->type, "UTF8_STRING");
    EXPECT_EQ(utf8->data, "line one\nline two \xC3\xA9");
    auto text = convert_primary(display_, window_, "TEXT");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->data, "line one\nline two \xC3\xA9");
    // STRING is Latin-1.
    auto latin1 = convert_primary(display_, window_, "STRING");
    ASSERT_TRUE(latin1);
    EXPECT_EQ(latin1->type, "STRING");
    EXPECT_EQ(latin1->data, "line one\nline two \xE9");
    auto targets = convert_primary(display_, window_, "TARGETS");
    ASSERT_TRUE(targets);
    EXPECT_EQ(targets->data, "TARGETS UTF8_STRING STRING TEXT ");
    EXPECT_FALSE(convert_primary(display_, window_, "image/png"));

    // A text Latin-1 cannot hold is not served as STRING at all, rather than garbled.
    ASSERT_TRUE(selections_->offer_primary("\xE2\x82\xAC 5"));
    EXPECT_FALSE(convert_primary(display_, window_, "STRING"));
    EXPECT_EQ(convert_primary(display_, window_, "UTF8_STRING")->data, "\xE2\x82\xAC 5");

    // Another client selects something: the offer ends there.
    XSetSelectionOwner(display_, XA_PRIMARY, window_, CurrentTime);
    XSync(display_, False);
    ASSERT_EQ(XGetSelectionOwner(display_, XA_PRIMARY), window_);
    XSetSelectionOwner(display_, XA_PRIMARY, 0, CurrentTime);
    XSync(display_, False);
    EXPECT_FALSE(convert_primary(display_, window_, "UTF8_STRING"));
}

TEST_F(X11Selections, AClipboardNobodyHoldsHasNoText) {
    const Atom clipboard = XInternAtom(display_, "CLIPBOARD", False);
    XSetSelectionOwner(display_, clipboard, 0, CurrentTime);
    XSync(display_, False);
    auto text = selections_->clipboard_text();
    ASSERT_TRUE(text) << text.error();
    EXPECT_FALSE(*text);
}

}  // namespace
}  // namespace zq_platform
