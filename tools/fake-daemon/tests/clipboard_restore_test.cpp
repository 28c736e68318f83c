// Giving entries back on the X11 clipboard, with the stand-in started as the program starts it for
// `make run` (no arguments, the local switch in its environment) on a private X server: this test
// copies from one X client, restores through the route the pages call, with the arguments the
// main window's Copy and the quick panel's pick send, and reads back from another X client.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>
#include <fstream>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "session.hpp"
#include "session_client.hpp"
#include "x11_clipboard_clients.hpp"

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
using zq_e2e::ClipboardManager;
using zq_e2e::Incremental;
using zq_e2e::Owner;
using zq_e2e::png_bytes;
using zq_e2e::Reader;
using zq_e2e::text_of_size;
using namespace std::chrono_literals;

const std::vector<std::string> kTextTargets{"UTF8_STRING", "text/plain;charset=utf-8", "STRING",
                                            "TEXT"};

class ClipboardRestore : public ::testing::Test {
  protected:
    void SetUp() override {
        if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
        x_ = std::make_unique<zq_e2e::Xvfb>();
        ASSERT_TRUE(x_->ok());
        auto started = FakeDaemonProcess::start(
            {.env = {{"ZQ_FAKE_DAEMON_LOCAL", "1"}, {"DISPLAY", x_->display()}}});
        ASSERT_TRUE(started) << (started ? "" : started.error());
        daemon_ = std::move(*started);
        client_ = std::make_unique<SessionClient>(*daemon_);
        reader_ = std::make_unique<Reader>(x_->display());
    }

    // The id of the listed entry of that type and size, once there is one.
    std::string await_entry(const std::string& type, std::size_t size) {
        std::string id;
        EXPECT_TRUE(zq_e2e::eventually(
            [&] {
                auto listed = client_->data("GET", "/clipboard/entries?limit=50");
                if (!listed.is_array()) return false;
                for (const auto& entry : listed.as_array())
                    if (entry.at("contentType") == json::value(type) &&
                        entry.at("sizeBytes").to_number<std::uint64_t>() == size) {
                        id = std::string(entry.at("id").as_string());
                        return true;
                    }
                return false;
            },
            60s))
            << "no " << type << " entry of " << size << " bytes";
        return id;
    }

    ControlReply restore(const std::string& id, const std::string& query = "") {
        return client_->call("POST", "/clipboard/restore/" + id + query);
    }

    std::string log() {
        std::ifstream in(daemon_->home() / "dezuvov.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::unique_ptr<zq_e2e::Xvfb> x_;
    std::unique_ptr<FakeDaemonProcess> daemon_;
    std::unique_ptr<SessionClient> client_;
    std::unique_ptr<Reader> reader_;
};

TEST_F(ClipboardRestore, GivesEveryKindBackAsItWasRecorded) {
    const std::string png = png_bytes();
    const std::string uris = "file:///tmp/Quarterly%20report.txt\r\nfile:///tmp/notes.md\r\n";
    const std::string two_mib = text_of_size(std::size_t{2} << 20, 1);
    const std::string twenty_mib = text_of_size(std::size_t{20} << 20, 2);

    std::string png_id;
    std::string files_id;
    std::string two_id;
    std::string twenty_id;
    {
        Owner copy(x_->display(), {{"image/png", png}}, true);
        png_id = await_entry("image", png.size());
    }
    {
        Owner copy(x_->display(), {{"text/uri-list", uris}}, true);
        files_id = await_entry("file", std::string("file:///tmp/Quarterly%20report.txt\n"
                                                   "file:///tmp/notes.md")
                                           .size());
    }
    {
        Owner copy(x_->display(), {{"UTF8_STRING", two_mib}}, true);
        two_id = await_entry("text", two_mib.size());
    }
    {
        // Too large for one request: the copying application hands it over in chunks.
        Owner copy(x_->display(), {{"UTF8_STRING", twenty_mib}}, true,
                   Incremental{std::size_t{1} << 20, 0ms, std::size_t{1} << 20});
        twenty_id = await_entry("text", twenty_mib.size());
    }
    ASSERT_FALSE(png_id.empty() || files_id.empty() || two_id.empty() || twenty_id.empty());

    const std::string paths = "/tmp/Quarterly report.txt\n/tmp/notes.md";
    const std::string copied_files =
        "copy\nfile:///tmp/Quarterly%20report.txt\nfile:///tmp/notes.md";
    auto with_text = [](std::map<std::string, std::string> forms, const std::string& text) {
        for (const auto& target : kTextTargets) forms[target] = text;
        return forms;
    };
    struct Case {
        const char* what;
        std::string id;
        std::string query;  // "": Copy and the panel's pick; plain: the panel's Alt pick
        std::map<std::string, std::string> forms;
    };
    const std::vector<Case> cases{
        {"picture", png_id, "", {{"image/png", png}}},
        {"picture, plain", png_id, "?plain=true", {{"image/png", png}}},
        {"files", files_id, "",
         with_text({{"text/uri-list", uris}, {"x-special/gnome-copied-files", copied_files}},
                   paths)},
        {"files, paths", files_id, "?file_paths=true", with_text({}, paths)},
        {"files, plain", files_id, "?plain=true", with_text({}, paths)},
        {"2 MiB text", two_id, "", with_text({}, two_mib)},
        {"2 MiB text, plain", two_id, "?plain=true", with_text({}, two_mib)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Something else is on the clipboard first, so what is read back is the restore's.
        Owner before(x_->display(), {{"UTF8_STRING", "copied before the restore"}}, true);
        ASSERT_TRUE(
            zq_e2e::eventually([&] { return reader_->clipboard_owner() == before.window(); }));
        auto reply = restore(c.id, c.query);
        ASSERT_EQ(reply.status, 200u) << reply.body;
        EXPECT_NE(reader_->clipboard_owner(), before.window());

        std::set<std::string> expected{"TARGETS", "TIMESTAMP"};
        for (const auto& [target, bytes] : c.forms) expected.insert(target);
        auto listed = reader_->targets();
        EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), expected);
        for (const auto& [target, bytes] : c.forms) {
            auto pasted = reader_->read(target);
            ASSERT_TRUE(pasted) << target;
            EXPECT_TRUE(pasted->complete) << target;
            EXPECT_EQ(pasted->type, target == "TEXT" ? "UTF8_STRING" : target);
            EXPECT_EQ(pasted->bytes.size(), bytes.size()) << target;
            EXPECT_TRUE(pasted->bytes == bytes) << target;
        }
        // A target the entry does not have is refused, not answered empty.
        EXPECT_FALSE(reader_->read(c.forms.contains("image/png") ? "UTF8_STRING" : "image/png"));
    }

    // 20 MiB does not fit one request: it goes by the incremental protocol, and a paster that
    // stops half way holds up no other.
    for (const char* query : {"", "?plain=true"}) {
        SCOPED_TRACE(query);
        Owner before(x_->display(), {{"UTF8_STRING", "copied before the restore"}}, true);
        ASSERT_TRUE(
            zq_e2e::eventually([&] { return reader_->clipboard_owner() == before.window(); }));
        ASSERT_EQ(restore(twenty_id, query).status, 200u);

        Reader stalled(x_->display());
        auto half = stalled.read("UTF8_STRING", 10);
        ASSERT_TRUE(half);
        EXPECT_TRUE(half->incremental);
        EXPECT_FALSE(half->complete);
        EXPECT_GT(half->bytes.size(), 0u);
        EXPECT_LT(half->bytes.size(), twenty_mib.size());

        auto whole = reader_->read("UTF8_STRING");
        ASSERT_TRUE(whole);
        EXPECT_TRUE(whole->incremental);
        EXPECT_TRUE(whole->complete);
        EXPECT_EQ(whole->bytes.size(), twenty_mib.size());
        EXPECT_TRUE(whole->bytes == twenty_mib);

        // The stalled paster was kept waiting, not dropped to serve the other: it still gets
        // every byte when it carries on.
        auto rest = stalled.resume();
        ASSERT_TRUE(rest);
        EXPECT_TRUE(rest->complete);
        EXPECT_TRUE(rest->bytes == twenty_mib);
    }

    // A restore is not recorded as a new copy: besides the text copied before each restore, the
    // history holds the four entries it had.
    auto listed = client_->data("GET", "/clipboard/entries?limit=50");
    ASSERT_TRUE(listed.is_array());
    std::set<std::string> ids;
    for (const auto& entry : listed.as_array())
        if (entry.at("preview") != "copied before the restore")
            ids.insert(std::string(entry.at("id").as_string()));
    EXPECT_EQ(ids, (std::set<std::string>{png_id, files_id, two_id, twenty_id}));
}

TEST_F(ClipboardRestore, AnEntryItCannotGiveBackLeavesTheClipboardAsItWas) {
    struct Case {
        const char* what;
        const char* record;
    } cases[] = {
        {"a picture that is not a PNG",
         R"({"id":"not-png","kind":"image","mimeType":"image/png","imageData":"bm90IGEgcGljdHVyZQ=="})"},
        {"picture data that is not Base64",
         R"({"id":"not-base64","kind":"image","mimeType":"image/png","imageData":"%%% not data %%%"})"},
        {"no picture at all", R"({"id":"no-data","kind":"image","mimeType":"image/png"})"},
    };
    for (const auto& c : cases) {
        auto added = daemon_->control("POST", "/__control/clipboard/capture", c.record);
        ASSERT_TRUE(added && added->status == 200u) << c.what;
    }
    Owner kept(x_->display(), {{"UTF8_STRING", "what the user copied last"}}, true);
    ASSERT_TRUE(zq_e2e::eventually([&] { return reader_->clipboard_owner() == kept.window(); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto id = json::parse(c.record).at("id").as_string();
        auto reply = restore(std::string(id));
        EXPECT_EQ(reply.status, 410u) << reply.body;
        EXPECT_EQ(json::parse(reply.body).at("code"), "PAYLOAD_UNAVAILABLE") << reply.body;
        EXPECT_EQ(reader_->clipboard_owner(), kept.window());
        auto pasted = reader_->read("UTF8_STRING");
        ASSERT_TRUE(pasted);
        EXPECT_EQ(pasted->bytes, "what the user copied last");
    }
    // Nothing was recorded as restored either.
    auto restored = daemon_->data("clipboard.restored");
    ASSERT_TRUE(restored && restored->is_array());
    EXPECT_TRUE(restored->as_array().empty()) << json::serialize(*restored);
}

TEST_F(ClipboardRestore, HandsTheRestoredEntryToAClipboardManagerWhenItStops) {
    const std::string text = text_of_size(std::size_t{3} << 20, 3);
    Owner copy(x_->display(), {{"UTF8_STRING", text}}, true);
    auto id = await_entry("text", text.size());
    ASSERT_EQ(restore(id).status, 200u);
    ASSERT_NE(reader_->clipboard_owner(), copy.window());

    ClipboardManager manager(x_->display());
    auto stopped = daemon_->terminate();
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(WIFEXITED(*stopped) && WEXITSTATUS(*stopped) == 0);
    ASSERT_TRUE(manager.saved()) << "the stand-in waits for the manager before it ends";
    auto saved = manager.content();
    for (const auto& target : kTextTargets) {
        ASSERT_TRUE(saved.contains(target)) << target;
        EXPECT_TRUE(saved[target] == text) << target;
    }
}

TEST_F(ClipboardRestore, SaysSoWhenNoClipboardManagerKeepsTheEntry) {
    auto added = daemon_->control("POST", "/__control/clipboard/capture",
                                  R"({"id":"kept","text":"restored and then stopped"})");
    ASSERT_TRUE(added && added->status == 200u);
    ASSERT_EQ(restore("kept").status, 200u);
    auto stopped = daemon_->terminate();
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(WIFEXITED(*stopped) && WEXITSTATUS(*stopped) == 0);
    EXPECT_NE(log().find("no clipboard manager runs"), std::string::npos) << log();
}

// Another client grabs the X server for 30 s while a restore is under way. The restore gives up
// after 2 s and is answered 503 (within 3 s: the bound, and a second for a loaded machine),
// /health is answered within 1 s all along, and when the grab ends the restore that was given up
// never takes the clipboard: the application that had it still has it.
TEST_F(ClipboardRestore, AGrabbedServerGetsAnErrorInTimeAndTheClipboardKeepsItsOwner) {
    auto added = daemon_->control("POST", "/__control/clipboard/capture",
                                  R"({"id":"during-grab","text":"restored during a grab"})");
    ASSERT_TRUE(added && added->status == 200u);
    // A first restore starts the stand-in's clipboard thread, so the one during the grab is
    // taken up and claimed there, not only queued.
    ASSERT_EQ(restore("during-grab").status, 200u);
    Owner kept(x_->display(), {{"UTF8_STRING", "what the user copied last"}}, true);
    ASSERT_TRUE(zq_e2e::eventually([&] { return reader_->clipboard_owner() == kept.window(); }));

    // The grabbing client is a connection and a thread of its own; while it holds the server,
    // every other connection (this test's included) waits.
    std::promise<void> grabbed;
    std::thread grabber([&, display = x_->display()] {
        Display* grabbing = zq_e2e::open_display(display);
        XGrabServer(grabbing);
        XSync(grabbing, False);
        grabbed.set_value();
        std::this_thread::sleep_for(30s);  // the grab's length, not a wait for a condition
        XUngrabServer(grabbing);
        XSync(grabbing, False);
        XCloseDisplay(grabbing);
    });
    grabbed.get_future().wait();

    std::atomic<bool> polling{true};
    std::mutex health_mutex;
    std::vector<std::chrono::milliseconds> health;
    std::thread poller([&] {
        while (polling) {
            const auto sent = std::chrono::steady_clock::now();
            auto reply = daemon_->request("GET", "/health");
            EXPECT_TRUE(reply && reply->status == 200u);
            std::lock_guard lock(health_mutex);
            health.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - sent));
            std::this_thread::sleep_for(100ms);
        }
    });

    const auto sent = std::chrono::steady_clock::now();
    auto reply = restore("during-grab");
    const auto took = std::chrono::steady_clock::now() - sent;
    EXPECT_EQ(reply.status, 503u) << reply.body;
    EXPECT_EQ(json::parse(reply.body).at("code"), "CLIPBOARD_UNAVAILABLE") << reply.body;
    EXPECT_LT(took, 3s);

    grabber.join();
    // Once the server answers again, the stand-in's clipboard thread finds its claim withdrawn.
    EXPECT_TRUE(zq_e2e::eventually(
        [&] {
            return log().find("a restore given up on did not take the clipboard") !=
                   std::string::npos;
        },
        60s))
        << log();
    polling = false;
    poller.join();

    EXPECT_EQ(reader_->clipboard_owner(), kept.window());
    auto pasted = reader_->read("UTF8_STRING");
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->bytes, "what the user copied last");
    {
        std::lock_guard lock(health_mutex);
        EXPECT_GE(health.size(), 20u) << "/health was asked all through the grab";
        for (auto answered : health) EXPECT_LT(answered, 1s) << "/health waited";
    }
    auto restored = daemon_->data("clipboard.restored");
    ASSERT_TRUE(restored && restored->is_array());
    EXPECT_EQ(restored->as_array().size(), 1u) << "only the first restore is recorded";
}

}  // namespace
}  // namespace fake_daemon::testing
