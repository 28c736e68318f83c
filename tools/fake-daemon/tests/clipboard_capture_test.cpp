// The local daemon's clipboard recording against a private X server, with this test as the
// application that copies: a plain Xlib selection owner that offers what each case needs.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <boost/json.hpp>
#include <deque>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fake_daemon/testing/websocket.hpp>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <zq/utf8.hpp>

#include "session.hpp"
#include "session_client.hpp"
#include "x11_clipboard_clients.hpp"

// clang-format off
#include <X11/Xlib.h>  // last: Xlib defines None, Status and Bool
#include <X11/Xatom.h>
// clang-format on

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
using zq_e2e::ClipboardManager;
using zq_e2e::Incremental;
using zq_e2e::Owner;
using zq_e2e::Reader;

// The daemon's realtime stream as a client sees it: every text frame it receives, read on a
// thread of its own; `open` stays true while the connection does.
class EventStream {
  public:
    EventStream(std::uint16_t port, const std::string& session) {
        fd_ = open_websocket(port, session);
        if (fd_ < 0) return;
        thread_ = std::thread([this] { read_frames(); });
    }
    ~EventStream() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool open() const { return open_; }
    std::vector<std::string> frames() const {
        std::lock_guard lock(mutex_);
        return frames_;
    }
    // The entry ids of the "clipboard.new_content" events received so far, in order.
    std::vector<std::string> new_content_ids() const {
        std::vector<std::string> ids;
        for (const auto& frame : frames()) {
            boost::system::error_code ec;
            auto value = json::parse(frame, ec);
            if (ec || !value.is_object() || value.as_object().if_contains("type") == nullptr ||
                value.at("type") != "clipboard.new_content")
                continue;
            ids.emplace_back(value.at("payload").at("entryId").as_string());
        }
        return ids;
    }

  private:
    bool fill(std::size_t at_least) {
        char buffer[65536];
        while (received_.size() < at_least) {
            if (stop_) return false;
            pollfd pfd{fd_, POLLIN, 0};
            int ready = ::poll(&pfd, 1, 100);
            if (ready == 0) continue;
            if (ready < 0) return false;
            auto n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            received_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    void read_frames() {
        while (received_.find("\r\n\r\n") == std::string::npos)
            if (!fill(received_.size() + 1)) return;
        if (received_.rfind("HTTP/1.1 101", 0) != 0) return;
        received_.erase(0, received_.find("\r\n\r\n") + 4);
        open_ = true;
        for (;;) {
            if (!fill(2)) break;
            auto opcode = static_cast<unsigned char>(received_[0]) & 0x0f;
            std::size_t length = static_cast<unsigned char>(received_[1]) & 0x7f;
            std::size_t header = 2;
            if (length >= 126) {
                std::size_t bytes = length == 126 ? 2 : 8;
                if (!fill(2 + bytes)) break;
                length = 0;
                for (std::size_t i = 0; i < bytes; ++i)
                    length = (length << 8) | static_cast<unsigned char>(received_[2 + i]);
                header += bytes;
            }
            if (!fill(header + length)) break;
            auto payload = received_.substr(header, length);
            received_.erase(0, header + length);
            if (opcode == 0x8) break;  // the server closed the connection
            if (opcode == 0x1) {
                std::lock_guard lock(mutex_);
                frames_.push_back(std::move(payload));
            }
        }
        open_ = false;
    }

    int fd_ = -1;
    std::string received_;
    std::atomic<bool> open_{false};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> frames_;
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
    bool logged(const std::string& text) { return log().find(text) != std::string::npos; }
    std::size_t times_logged(const std::string& text) {
        auto all = log();
        std::size_t count = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }
    std::string session() {
        auto reply = daemon_->request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                      {{"Authorization", "Bearer " + daemon_->token()}});
        EXPECT_TRUE(reply);
        if (!reply) return {};
        return std::string(json::parse(reply->body).at("data").at("sessionToken").as_string());
    }
    // The `data` of a session route's answer.
    json::value call(const std::string& method, const std::string& target,
                     const std::string& body = "") {
        if (session_.empty()) session_ = session();
        auto reply =
            daemon_->request(method, target, body, {{"Authorization", "Session " + session_}});
        EXPECT_TRUE(reply && reply->status == 200u) << method << " " << target;
        if (!reply || reply->status != 200u) return nullptr;
        return json::parse(reply->body).at("data");
    }
    json::array listed() {
        auto data = call("GET", "/clipboard/entries?limit=1000");
        return data.is_array() ? data.as_array() : json::array();
    }
    // The recorded entries holding exactly `text` (of at most 200 characters: memory keeps a
    // text's first 200 and its length, the store the whole).
    std::vector<json::object> entries_with(const std::string& text) {
        std::vector<json::object> found;
        if (auto all = daemon_->data("clipboard.entries"); all && all->is_array())
            for (const auto& entry : all->as_array())
                if (held_text(entry.as_object()) == text) found.push_back(entry.as_object());
        return found;
    }
    static std::string held_text(const json::object& entry) {
        EXPECT_FALSE(entry.contains("text")) << "memory keeps no kept text";
        EXPECT_LE(entry.at("charCount").to_number<std::size_t>(), 200u);
        return std::string(entry.at("textPreview").as_string());
    }

    // Stops the daemon (as Quit, Restart and Retry do, or kill -9 with `hard`), lets `meanwhile`
    // run while it is stopped, and starts it again on the same data, as the shell does.
    void restart(
        const std::function<void()>& meanwhile = [] {}, bool hard = false) {
        if (hard)
            daemon_->kill_hard();
        else
            ASSERT_TRUE(daemon_->terminate());
        meanwhile();
        auto again = FakeDaemonProcess::start(
            {.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}, {"DISPLAY", x_->display()}},
             .home = daemon_->home()});
        ASSERT_TRUE(again) << (again ? "" : again.error());
        stopped_.push_back(std::move(daemon_));  // the first one owns the home
        daemon_ = std::move(*again);
        session_.clear();
    }
    // POST /clipboard/capture-current as the start-up restore sends it: the entry id it answers.
    json::value capture_current() {
        auto data = call("POST", "/clipboard/capture-current");
        return data.is_object() ? data.at("entryId") : json::value("(no answer)");
    }

    std::string session_;

    std::unique_ptr<zq_e2e::Xvfb> x_;
    std::vector<std::unique_ptr<FakeDaemonProcess>> stopped_;  // outlive the daemon on their home
    std::unique_ptr<FakeDaemonProcess> daemon_;
};

TEST_F(ClipboardCapture, SkipsSecretsSilentOwnersLockedSessionsAndItsOwnRestores) {
    {
        Owner secret(x_->display(),
                     {{"UTF8_STRING", "hunter2-secret"}, {"x-kde-passwordManagerHint", "secret"}},
                     true);
        // A newer owner would abandon this one: it must have been judged first.
        ASSERT_TRUE(zq_e2e::eventually([&] { return logged("marked as secret"); })) << log();
        copy_and_await("after the secret");
    }
    EXPECT_EQ(entries().find("hunter2-secret"), std::string::npos);

    {
        Owner silent(x_->display(), {{"UTF8_STRING", "never served"}}, false);
        ASSERT_TRUE(zq_e2e::eventually([&] { return silent.asked() > 0; }));
        ASSERT_TRUE(zq_e2e::eventually([&] { return logged("did not answer in time"); })) << log();
        copy_and_await("after the silent owner");
    }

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

    // The restored entry is not the newest, so a restore recorded as a copy would move it.
    auto added = daemon_->control("POST", "/__control/clipboard/capture",
                                  R"({"id":"kept-1","text":"restore me"})");
    ASSERT_TRUE(added && added->status == 200u);
    ASSERT_TRUE(daemon_->control("POST", "/__control/clipboard/capture",
                                 R"({"id":"kept-2","text":"newer than the restored one"})"));
    auto before = entries_with("restore me");
    ASSERT_EQ(before.size(), 1u);
    call("POST", "/clipboard/restore/kept-1");
    copy_and_await("after the restore");
    auto after = entries_with("restore me");
    ASSERT_EQ(after.size(), 1u) << "a restore is not recorded as a new copy";
    EXPECT_EQ(after[0].at("activeTime"), before[0].at("activeTime"));
    auto all = listed();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[0].at("preview"), "after the restore");
    EXPECT_EQ(all[1].at("id"), "kept-2");
    EXPECT_EQ(all[2].at("id"), "kept-1") << "the restored entry keeps its place";
}

TEST_F(ClipboardCapture, RapidCopiesRecordTheLatestAndNoCopyTwice) {
    EventStream events(daemon_->port(), session());
    ASSERT_TRUE(zq_e2e::eventually([&] { return events.open(); }));
    std::vector<std::string> copies;
    copies.reserve(200);
    for (int i = 0; i < 200; ++i) copies.push_back("rapid copy " + std::to_string(i));
    {
        Owner rapid(x_->display(), copies, std::chrono::milliseconds(10),
                    std::chrono::milliseconds(4));
        ASSERT_TRUE(zq_e2e::eventually([&] { return rapid.copied_all(); }));
        ASSERT_TRUE(zq_e2e::eventually([&] { return !entries_with(copies.back()).empty(); },
                                       std::chrono::seconds(30)))
            << "the last copy is recorded";
    }
    copy_and_await("after the rapid copies");
    ASSERT_TRUE(zq_e2e::eventually([&] {
        auto ids = events.new_content_ids();
        return !ids.empty() && entries_with("after the rapid copies").size() == 1 &&
               ids.back() ==
                   std::string(entries_with("after the rapid copies")[0].at("id").as_string());
    }));

    auto all = daemon_->data("clipboard.entries");
    ASSERT_TRUE(all);
    std::set<std::string> texts;
    for (const auto& entry : all->as_array()) {
        auto text = held_text(entry.as_object());
        EXPECT_TRUE(texts.insert(text).second) << "recorded twice: " << text;
        EXPECT_TRUE(text == "after the rapid copies" ||
                    std::find(copies.begin(), copies.end(), text) != copies.end())
            << "not a copy that was made: " << text.substr(0, 80);
    }
    EXPECT_EQ(all->as_array().size(), events.new_content_ids().size());
    std::map<std::string, int> announced;
    for (const auto& id : events.new_content_ids()) ++announced[id];
    for (const auto& [id, count] : announced) EXPECT_EQ(count, 1) << "announced twice: " << id;
    EXPECT_TRUE(events.open());
}

// A copy too large to keep, or one whose owner trickles it, is dropped whole and never holds up
// or bleeds into the copy that follows, whether that copy comes after it was dropped or while
// it is still being read.
TEST_F(ClipboardCapture, LargeAndTricklingCopiesNeitherHoldUpNorBleedIntoTheNext) {
    const std::size_t big = std::size_t{33} * 1024 * 1024;
    struct Case {
        const char* name;
        std::size_t size;
        Incremental how;
        std::vector<std::string> dropped;  // the log lines that may say it was dropped
    } cases[] = {
        // Reading 33 MiB may also run over the time limit on a busy machine.
        {"too large, size announced",
         big,
         {std::size_t{256} * 1024, std::chrono::milliseconds(0), big},
         {"larger than 32 MiB"}},
        {"too large, size understated",
         big,
         {std::size_t{256} * 1024, std::chrono::milliseconds(0), 1024},
         {"larger than 32 MiB", "took longer than"}},
        {"one byte a second", 60, {1, std::chrono::milliseconds(1000), 60}, {"took longer than"}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string content(c.size, 'B');
        auto drops = [&] {
            std::size_t count = 0;
            for (const auto& line : c.dropped) count += times_logged(line);
            return count;
        };
        const auto dropped_before = drops();
        {
            Owner owner(x_->display(), {{"UTF8_STRING", content}}, true, c.how);
            ASSERT_TRUE(zq_e2e::eventually([&] { return drops() > dropped_before; })) << log();
        }
        copy_and_await("short copy after " + std::to_string(round));
        {
            Owner owner(x_->display(), {{"UTF8_STRING", content}}, true, c.how);
            ASSERT_TRUE(zq_e2e::eventually([&] { return owner.served() > 0; }));
            copy_and_await("short copy during " + std::to_string(round));
        }
        for (const auto* when : {"after ", "during "}) {
            auto text = std::string("short copy ") + when + std::to_string(round);
            EXPECT_EQ(entries_with(text).size(), 1u) << text;
        }
        ++round;
    }
    auto all = daemon_->data("clipboard.entries");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->as_array().size(), 2 * std::size(cases)) << "nothing else was recorded";
    for (const auto& entry : all->as_array())
        EXPECT_EQ(held_text(entry.as_object()).find('B'), std::string::npos)
            << "a short copy holds bytes of the large one: "
            << held_text(entry.as_object()).substr(0, 80);
}

TEST_F(ClipboardCapture, TextInAnotherEncodingIsKeptAsValidTextAcrossRestarts) {
    EventStream events(daemon_->port(), session());
    ASSERT_TRUE(zq_e2e::eventually([&] { return events.open(); }));
    const std::string latin1 =
        "caf\xe9 cr\xe8me br\xfbl\xe9"
        "e";
    const std::string mended =
        "caf\xEF\xBF\xBD cr\xEF\xBF\xBDme br\xEF\xBF\xBDl\xEF\xBF\xBD"
        "e";
    {
        Owner owner(x_->display(), {{"UTF8_STRING", latin1}}, true);
        ASSERT_TRUE(zq_e2e::eventually([&] { return entries_with(mended).size() == 1; }))
            << entries();
    }
    ASSERT_TRUE(zq_e2e::eventually([&] { return !events.new_content_ids().empty(); }));
    for (const auto& frame : events.frames()) {
        EXPECT_TRUE(zq::is_valid_utf8(frame));
        boost::system::error_code ec;
        (void)json::parse(frame, ec);
        EXPECT_FALSE(ec) << "every frame is JSON";
    }
    auto listed_now = listed();
    ASSERT_FALSE(listed_now.empty());
    EXPECT_EQ(listed_now[0].at("preview"), json::value(mended));
    EXPECT_EQ(times_logged("was not valid UTF-8"), 1u) << log();
    // The connection still carries what follows.
    ASSERT_TRUE(daemon_->push_ws(json::object{{"topic", "probe"}, {"type", "probe.after"}}));
    EXPECT_TRUE(zq_e2e::eventually([&] {
        auto frames = events.frames();
        return !frames.empty() && frames.back().find("probe.after") != std::string::npos;
    }));
    EXPECT_TRUE(events.open());

    // The entry is still there when the daemon starts again on the same data.
    auto home = daemon_->home();
    ASSERT_TRUE(daemon_->terminate());
    auto again = FakeDaemonProcess::start(
        {.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}, {"DISPLAY", x_->display()}}, .home = home});
    ASSERT_TRUE(again) << (again ? "" : again.error());
    auto stopped = std::move(daemon_);
    daemon_ = std::move(*again);
    session_.clear();
    auto kept = listed();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept[0].at("preview"), json::value(mended));
    daemon_.reset();  // before the first one's home goes
}

TEST_F(ClipboardCapture, ACopiedAddressIsALink) {
    copy_and_await("https://example.com/docs/start  http://Example.org:8080/a_(b)");
    auto item = listed().at(0).as_object();
    EXPECT_EQ(item.at("linkUrls"), (json::value(json::array{"https://example.com/docs/start",
                                                            "http://Example.org:8080/a_(b)"})));
    EXPECT_EQ(item.at("linkDomains"), json::value(json::array{"example.com", "example.org"}));
    EXPECT_EQ(item.at("contentTags"), json::value(json::array{"link"}));
    // A sentence around an address is a text, shown with its words.
    copy_and_await("read https://example.com/docs/start, then http://Example.org:8080/a_(b).");
    auto sentence = listed().at(0).as_object();
    EXPECT_EQ(sentence.at("preview"),
              "read https://example.com/docs/start, then http://Example.org:8080/a_(b).");
    EXPECT_EQ(sentence.at("linkUrls"), json::value(json::array()));
    EXPECT_EQ(sentence.at("contentTags"), json::value(json::array()));
    copy_and_await("no address here, only http:// and example.com");
    auto plain = listed().at(0).as_object();
    EXPECT_EQ(plain.at("linkUrls"), json::value(json::array()));
    EXPECT_EQ(plain.at("contentTags"), json::value(json::array()));

    auto links = call("GET", "/search/query?query=&tags=link&limit=50");
    ASSERT_TRUE(links.is_object());
    ASSERT_EQ(links.at("items").as_array().size(), 1u) << links;
    auto hit = links.at("items").at(0);
    EXPECT_EQ(hit.at("entryId"), item.at("id"));
    EXPECT_EQ(hit.at("tags"), json::value(json::array{"link"}));
    EXPECT_EQ(hit.at("linkUrls"), item.at("linkUrls"));
}

TEST_F(ClipboardCapture, CopyingAnEntryAgainBringsItBackOnTop) {
    copy_and_await("copied twice");
    auto first = entries_with("copied twice").at(0);
    const std::string id(first.at("id").as_string());
    call("POST", "/clipboard/entries/" + id + "/favorite", R"({"isFavorited":true})");
    copy_and_await("copied in between");
    EventStream events(daemon_->port(), session());
    ASSERT_TRUE(zq_e2e::eventually([&] { return events.open(); }));
    {
        Owner again(x_->display(), {{"UTF8_STRING", "copied twice"}}, true);
        ASSERT_TRUE(zq_e2e::eventually([&] {
            auto all = listed();
            return !all.empty() && all[0].at("id") == json::value(id);
        })) << entries();
    }
    auto repeated = entries_with("copied twice");
    ASSERT_EQ(repeated.size(), 1u) << "one entry for one content";
    EXPECT_EQ(repeated[0].at("capturedAt"), first.at("capturedAt"));
    EXPECT_GT(repeated[0].at("activeTime").to_number<std::int64_t>(),
              first.at("activeTime").to_number<std::int64_t>());
    auto top = listed().at(0);
    EXPECT_EQ(top.at("isFavorited"), true);
    EXPECT_EQ(top.at("updatedAt"), top.at("activeTime"));
    EXPECT_EQ(top.at("capturedAt"), first.at("capturedAt"));
    EXPECT_EQ(listed().size(), 2u);
    ASSERT_TRUE(zq_e2e::eventually([&] { return !events.new_content_ids().empty(); }));
    EXPECT_EQ(events.new_content_ids(), std::vector<std::string>{id});

    // An entry whose payload is lost is not brought back; the copy is kept anew with its bytes.
    ASSERT_TRUE(daemon_->control("POST", "/__control/clipboard/capture",
                                 R"({"id":"lost-1","text":"lost bytes","payloadState":"Lost"})"));
    {
        Owner owner(x_->display(), {{"UTF8_STRING", "lost bytes"}}, true);
        ASSERT_TRUE(zq_e2e::eventually([&] { return entries_with("lost bytes").size() == 2; }))
            << entries();
    }
    auto lost = entries_with("lost bytes");
    ASSERT_EQ(lost.size(), 2u);
    EXPECT_EQ(lost[0].at("payloadState"), "Available");
    EXPECT_EQ(lost[1].at("id"), "lost-1");

    // Entries added through the control route are added as they come.
    ASSERT_TRUE(
        daemon_->control("POST", "/__control/clipboard/capture", R"({"text":"copied twice"})"));
    EXPECT_EQ(entries_with("copied twice").size(), 2u);
}

// A kept image's bytes live in the store rather than in memory; copying the same picture again
// still finds its entry, and a picture of another size or other bytes is a new one.
TEST_F(ClipboardCapture, CopyingAPictureAgainBringsItsEntryBackOnTop) {
    auto png = [](char fill) {
        std::string bytes("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x02\0\0\0\x01", 24);
        return bytes + std::string(64, fill);
    };
    auto images = [&] {
        std::vector<std::string> ids;
        for (const auto& entry : listed())
            if (entry.at("contentType") == "image") ids.emplace_back(entry.at("id").as_string());
        return ids;
    };
    auto copy_picture = [&](const std::string& bytes, std::size_t expected_images) {
        Owner owner(x_->display(), {{"image/png", bytes}}, true);
        ASSERT_TRUE(zq_e2e::eventually([&] {
            auto all = listed();
            return images().size() == expected_images && !all.empty() &&
                   all[0].at("contentType") == "image";
        })) << entries();
    };
    copy_picture(png('a'), 1);
    const auto first = images().at(0);
    copy_and_await("a text between the pictures");
    copy_picture(png('a'), 1);
    EXPECT_EQ(listed().at(0).at("id"), json::value(first)) << "the same picture keeps its entry";
    copy_picture(png('b'), 2);
    EXPECT_NE(listed().at(0).at("id"), json::value(first)) << "other bytes are another picture";
}

// What another application copied while the daemon was not running is on the clipboard when it
// starts: it is the first copy it records, by the rules of any copy.
TEST_F(ClipboardCapture, WhatTheClipboardHoldsAtStartIsRecordedAsAnyCopy) {
    copy_and_await("copied before the stop");
    const std::string earlier(entries_with("copied before the stop").at(0).at("id").as_string());
    copy_and_await("copied after it");

    const std::string large(std::size_t{33} * 1024 * 1024, 'L');
    struct Case {
        const char* name;
        std::map<std::string, std::string> offers;
        std::optional<Incremental> incremental;
        bool hard;                 // stopped by kill -9 rather than asked to stop
        std::string recorded;      // the text then on top, once; empty: nothing recorded
        std::string skipped_line;  // the log line that says why it was not
    };
    const Case cases[] = {
        {"a new text",
         {{"UTF8_STRING", "copied while it was stopped"}},
         {},
         true,
         "copied while it was stopped",
         ""},
        {"a repeat",
         {{"UTF8_STRING", "copied before the stop"}},
         {},
         false,
         "copied before the stop",
         ""},
        {"marked secret",
         {{"UTF8_STRING", "hunter2 at start"}, {"x-kde-passwordManagerHint", "secret"}},
         {},
         false,
         "",
         "marked as secret"},
        {"over 32 MiB",
         {{"UTF8_STRING", large}},
         Incremental{std::size_t{1} << 20, std::chrono::milliseconds(0), large.size()},
         true,
         "",
         "larger than 32 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto count_before = listed().size();
        const auto logged_before = c.skipped_line.empty() ? 0 : times_logged(c.skipped_line);
        std::unique_ptr<Owner> owner;
        ASSERT_NO_FATAL_FAILURE(restart(
            [&] { owner = std::make_unique<Owner>(x_->display(), c.offers, true, c.incremental); },
            c.hard));
        if (c.recorded.empty()) {
            ASSERT_TRUE(
                zq_e2e::eventually([&] { return times_logged(c.skipped_line) > logged_before; },
                                   std::chrono::seconds(30)))
                << log();
            EXPECT_EQ(listed().size(), count_before);
            continue;
        }
        ASSERT_TRUE(zq_e2e::eventually([&] {
            auto all = listed();
            return !all.empty() && all[0].at("preview") == json::value(c.recorded);
        })) << entries();
        EXPECT_EQ(entries_with(c.recorded).size(), 1u) << "in the history once";
        if (c.recorded == "copied before the stop") {
            EXPECT_EQ(listed().at(0).at("id"), json::value(earlier)) << "a repeat keeps its id";
            EXPECT_EQ(listed().size(), count_before);
        } else {
            EXPECT_EQ(listed().size(), count_before + 1);
        }
    }
}

// POST /clipboard/capture-current (the start-up restore sends it before it overwrites the
// clipboard) records what the clipboard holds and answers with its entry once it is recorded;
// while the copy is read, the daemon answers everyone else.
TEST_F(ClipboardCapture, CaptureCurrentRecordsWhatTheClipboardHoldsAndAnswersWithItsEntry) {
    {
        SCOPED_TRACE("a copy the history no longer has");
        Owner held(x_->display(), {{"UTF8_STRING", "deleted, still on the clipboard"}}, true);
        ASSERT_TRUE(zq_e2e::eventually(
            [&] { return entries_with("deleted, still on the clipboard").size() == 1; }));
        const std::string deleted(
            entries_with("deleted, still on the clipboard").at(0).at("id").as_string());
        call("DELETE", "/clipboard/entries/" + deleted);
        ASSERT_TRUE(entries_with("deleted, still on the clipboard").empty());

        auto id = capture_current();
        ASSERT_TRUE(id.is_string()) << id;
        EXPECT_NE(id, json::value(deleted));
        auto kept = entries_with("deleted, still on the clipboard");
        ASSERT_EQ(kept.size(), 1u) << "recorded before the answer";
        EXPECT_EQ(kept[0].at("id"), id);
        EXPECT_EQ(listed().at(0).at("id"), id);

        SCOPED_TRACE("the same copy again");
        const auto count = listed().size();
        EXPECT_EQ(capture_current(), id) << "a repeat keeps its entry";
        EXPECT_EQ(listed().size(), count);
    }
    {
        SCOPED_TRACE("a copy marked secret");
        Owner secret(x_->display(),
                     {{"UTF8_STRING", "hunter2 captured"}, {"x-kde-passwordManagerHint", "secret"}},
                     true);
        ASSERT_TRUE(zq_e2e::eventually([&] { return secret.asked() > 0; }));
        EXPECT_TRUE(capture_current().is_null());
        EXPECT_TRUE(entries_with("hunter2 captured").empty());
    }
    {
        SCOPED_TRACE("nothing on the clipboard");  // its last owner went away
        EXPECT_TRUE(capture_current().is_null());
    }
    {
        SCOPED_TRACE("its own restore");
        const auto count = listed().size();
        const std::string id(listed().at(0).at("id").as_string());
        call("POST", "/clipboard/restore/" + id);
        EXPECT_TRUE(capture_current().is_null());
        EXPECT_EQ(listed().size(), count);
        EXPECT_EQ(listed().at(0).at("id"), json::value(id));
    }
    {
        SCOPED_TRACE("a slow owner");  // it answers each request 1.5 s after it came
        Owner slow(x_->display(), std::vector<std::string>{"answered slowly"},
                   std::chrono::hours(1), std::chrono::milliseconds(1500));
        std::atomic<bool> waiting{true};
        std::vector<std::chrono::milliseconds> health;
        std::thread poller([&] {
            while (waiting) {
                const auto sent = std::chrono::steady_clock::now();
                auto reply = daemon_->request("GET", "/health");
                EXPECT_TRUE(reply && reply->status == 200u);
                health.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - sent));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        auto id = capture_current();
        waiting = false;
        poller.join();
        ASSERT_TRUE(id.is_string()) << id;
        auto kept = entries_with("answered slowly");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].at("id"), id);
        EXPECT_GE(slow.served(), 1);
        ASSERT_FALSE(health.empty());
        for (auto took : health) EXPECT_LT(took.count(), 1000) << "/health waited";
    }
}

// Without a display the local daemon records nothing: the answer is the scripted one, as in
// tests, which keep it whatever the display.
TEST(ClipboardCaptureCurrent, IsTheScriptedAnswerWithoutARecorder) {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    zq_e2e::Xvfb x;
    ASSERT_TRUE(x.ok());
    Owner held(x.display(), {{"UTF8_STRING", "not for a daemon in tests"}}, true);
    struct Case {
        const char* name;
        std::map<std::string, std::string> env;
    } cases[] = {
        {"local, no display", {{"ZQ_FAKE_DAEMON_LOCAL", "1"}, {"DISPLAY", ""}}},
        {"in tests, with a display", {{"DISPLAY", x.display()}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto started = FakeDaemonProcess::start({.env = c.env});
        ASSERT_TRUE(started) << (started ? "" : started.error());
        auto& daemon = **started;
        ASSERT_TRUE(daemon.set_data("clipboard.captureEntryId", "scripted-entry"));
        SessionClient client(daemon);
        auto data = client.data("POST", "/clipboard/capture-current");
        EXPECT_EQ(data.at("entryId"), "scripted-entry");
        auto listed = client.data("GET", "/clipboard/entries?limit=50");
        ASSERT_TRUE(listed.is_array());
        EXPECT_TRUE(listed.as_array().empty()) << listed;
    }
}

}  // namespace
}  // namespace fake_daemon::testing
