// The local daemon's clipboard recording against a private X server, with this test as the
// application that copies: a plain Xlib selection owner that offers what each case needs.

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "session.hpp"

// clang-format off
#include <X11/Xlib.h>  // last: Xlib defines None, Status and Bool
#include <X11/Xatom.h>
// clang-format on

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;

// Owns CLIPBOARD from construction to destruction and answers TARGETS and the offered targets,
// or nothing at all when `answers` is false.
class Owner {
  public:
    Owner(const std::string& display, std::map<std::string, std::string> offers, bool answers)
        : answers_(answers) {
        display_ = XOpenDisplay(display.c_str());
        window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        for (auto& [name, bytes] : offers)
            offers_[XInternAtom(display_, name.c_str(), False)] = std::move(bytes);
        clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
        targets_ = XInternAtom(display_, "TARGETS", False);
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        XFlush(display_);
        thread_ = std::thread([this] { serve(); });
    }
    // How many requests reached it, and how many content requests it answered.
    int asked() const { return asked_; }
    int served() const { return served_; }
    ~Owner() {
        stop_ = true;
        thread_.join();
        XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

  private:
    void serve() {
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        while (!stop_) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type != SelectionRequest) continue;
                ++asked_;
                if (answers_) answer(event.xselectionrequest);
            }
            ::poll(&fd, 1, 20);
        }
    }
    void answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        if (request.target == targets_) {
            std::vector<Atom> atoms{targets_};
            for (const auto& [atom, bytes] : offers_) atoms.push_back(atom);
            XChangeProperty(display_, request.requestor, request.property, XA_ATOM, 32,
                            PropModeReplace, reinterpret_cast<unsigned char*>(atoms.data()),
                            static_cast<int>(atoms.size()));
            reply.property = request.property;
        } else if (auto it = offers_.find(request.target); it != offers_.end()) {
            XChangeProperty(display_, request.requestor, request.property, request.target, 8,
                            PropModeReplace,
                            reinterpret_cast<const unsigned char*>(it->second.data()),
                            static_cast<int>(it->second.size()));
            reply.property = request.property;
        }
        XSendEvent(display_, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(display_);
        if (request.target != targets_) ++served_;
    }

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom clipboard_ = 0, targets_ = 0;
    std::map<Atom, std::string> offers_;
    bool answers_ = true;
    std::atomic<bool> stop_{false};
    std::atomic<int> asked_{0};
    std::atomic<int> served_{0};
    std::thread thread_;
};

class ClipboardCapture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        x_ = std::make_unique<zq_e2e::Xvfb>();
        ASSERT_TRUE(x_->ok());
        auto started = FakeDaemonProcess::start(
            {.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}, {"DISPLAY", x_->display()}}});
        ASSERT_TRUE(started) << (started ? "" : started.error());
        daemon_ = std::move(*started);
    }

    std::string entries() {
        auto value = daemon_->data("clipboard.entries");
        return value ? json::serialize(*value) : std::string();
    }
    // Copies `text` as UTF8_STRING and waits until it is recorded: everything copied before it
    // has been handled by then.
    void copy_and_await(const std::string& text) {
        Owner owner(x_->display(), {{"UTF8_STRING", text}}, true);
        ASSERT_TRUE(zq_e2e::eventually([&] { return entries().find(text) != std::string::npos; },
                                       std::chrono::seconds(20)))
            << entries();
    }
    std::string log() {
        std::ifstream in(daemon_->home() / "dezuvov.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<zq_e2e::Xvfb> x_;
    std::unique_ptr<FakeDaemonProcess> daemon_;
};

TEST_F(ClipboardCapture, SkipsSecretsSilentOwnersLockedSessionsAndItsOwnRestores) {
    {
        Owner secret(x_->display(),
                     {{"UTF8_STRING", "hunter2-secret"}, {"x-kde-passwordManagerHint", "secret"}},
                     true);
        // A newer owner replaces one the watcher has not asked yet; this one must be asked.
        ASSERT_TRUE(zq_e2e::eventually([&] { return secret.asked() > 0; }));
        copy_and_await("after the secret");
    }
    EXPECT_EQ(entries().find("hunter2-secret"), std::string::npos);
    EXPECT_NE(log().find("marked as secret"), std::string::npos) << log();

    {
        Owner silent(x_->display(), {{"UTF8_STRING", "never served"}}, false);
        ASSERT_TRUE(zq_e2e::eventually([&] { return silent.asked() > 0; }));
        copy_and_await("after the silent owner");
    }
    EXPECT_NE(log().find("did not answer in time"), std::string::npos) << log();

    ASSERT_TRUE(daemon_->set_data("encryption.state",
                                  json::object{{"initialized", true}, {"sessionReady", false}}));
    {
        // The watcher reads copies one after another: once the second is read, the first has
        // been handed over (and dropped) while the session was still locked.
        Owner locked(x_->display(), {{"UTF8_STRING", "copied while locked"}}, true);
        ASSERT_TRUE(zq_e2e::eventually([&] { return locked.served() > 0; }));
        Owner second(x_->display(), {{"UTF8_STRING", "also copied while locked"}}, true);
        ASSERT_TRUE(zq_e2e::eventually([&] { return second.served() > 0; }));
    }
    ASSERT_TRUE(daemon_->set_data("encryption.state",
                                  json::object{{"initialized", true}, {"sessionReady", true}}));
    copy_and_await("after the lock");
    EXPECT_EQ(entries().find("copied while locked"), std::string::npos);

    auto added = daemon_->control("POST", "/__control/clipboard/capture",
                                  R"({"id":"kept-1","text":"restore me"})");
    ASSERT_TRUE(added && added->status == 200u);
    auto reply = daemon_->request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                  {{"Authorization", "Bearer " + daemon_->token()}});
    ASSERT_TRUE(reply);
    const std::string session(json::parse(reply->body).at("data").at("sessionToken").as_string());
    auto restored = daemon_->request("POST", "/clipboard/restore/kept-1", "",
                                     {{"Authorization", "Session " + session}});
    ASSERT_TRUE(restored && restored->status == 200u);
    copy_and_await("after the restore");
    auto all = daemon_->data("clipboard.entries");
    ASSERT_TRUE(all);
    int copies = 0;
    for (const auto& entry : all->as_array())
        if (entry.at("text") == "restore me") ++copies;
    EXPECT_EQ(copies, 1) << "a restore is not recorded as a new copy";
}

}  // namespace
}  // namespace fake_daemon::testing
