// The real program as `make run` starts it, on a fresh home under a private X server: what another
// application copied (a picture, two files, a 2 MiB and a 20 MiB text) is given back through the
// page's own connection to the daemon, with the arguments of the main window's Copy and of the
// quick panel's pick, and a third application pastes the same bytes; an entry whose picture cannot
// be read answers 410 and the clipboard keeps what it had.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "panel_rig.hpp"
#include "shell_page.hpp"
#include "x11_clipboard_clients.hpp"

namespace {

using namespace zq_e2e;
using namespace std::chrono_literals;
namespace json = boost::json;
namespace fs = std::filesystem;

const std::map<std::string, std::string> kLocalDaemon{{"ZQ_FAKE_DAEMON_LOCAL", "1"}};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(LocalDaemonRestore, CopyAndThePanelsPickGiveEveryKindBackToAnotherApplication) {
    if (auto why = ShellPage::missing(); !why.empty()) GTEST_SKIP() << why;
    Home home;
    Xvfb x;
    ASSERT_TRUE(x.ok());
    std::string error;
    auto shell = ShellPage::launch(home, x.display(), error, kLocalDaemon);
    ASSERT_TRUE(shell) << error;
    ASSERT_TRUE(
        eventually([&] { return home.logged("[Startup] Backend startup tasks completed"); }, 60s));
    Reader reader(x.display());

    // The id of the listed entry of that type and size, as the page lists them.
    auto await_entry = [&](const std::string& type, std::size_t size) {
        std::string id;
        EXPECT_TRUE(eventually(
            [&] {
                auto listed = shell->daemon("GET", "/clipboard/entries?limit=50");
                const auto* body = listed.as_object().if_contains("body");
                const auto* data =
                    body && body->is_object() ? body->as_object().if_contains("data") : nullptr;
                if (!data || !data->is_array()) return false;
                for (const auto& entry : data->as_array())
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
    };
    const std::string png = png_bytes();
    const std::string uris = "file:///tmp/Quarterly%20report.txt\r\nfile:///tmp/notes.md\r\n";
    const std::string two_mib = text_of_size(std::size_t{2} << 20, 11);
    const std::string twenty_mib = text_of_size(std::size_t{20} << 20, 12);
    std::string png_id;
    std::string files_id;
    std::string two_id;
    std::string twenty_id;
    {
        Owner copy(x.display(), {{"image/png", png}}, true);
        png_id = await_entry("image", png.size());
    }
    {
        Owner copy(x.display(), {{"text/uri-list", uris}}, true);
        files_id = await_entry(
            "file", std::string("file:///tmp/Quarterly%20report.txt\nfile:///tmp/notes.md").size());
    }
    {
        Owner copy(x.display(), {{"UTF8_STRING", two_mib}}, true);
        two_id = await_entry("text", two_mib.size());
    }
    {
        Owner copy(x.display(), {{"UTF8_STRING", twenty_mib}}, true,
                   Incremental{std::size_t{1} << 20, 0ms, std::size_t{1} << 20});
        twenty_id = await_entry("text", twenty_mib.size());
    }
    ASSERT_FALSE(png_id.empty() || files_id.empty() || two_id.empty() || twenty_id.empty());

    // Copy and the panel's pick send no query; the panel's Alt pick sends plain=true.
    struct Case {
        const char* what;
        std::string id;
        std::string query;
        std::map<std::string, std::string> pasted;
    };
    const std::string paths = "/tmp/Quarterly report.txt\n/tmp/notes.md";
    const std::vector<Case> cases{
        {"picture", png_id, "", {{"image/png", png}}},
        {"picture, Alt pick", png_id, "?plain=true", {{"image/png", png}}},
        {"files",
         files_id,
         "",
         {{"text/uri-list", uris},
          {"x-special/gnome-copied-files",
           "copy\nfile:///tmp/Quarterly%20report.txt\nfile:///tmp/notes.md"},
          {"UTF8_STRING", paths}}},
        {"files, Alt pick", files_id, "?plain=true", {{"UTF8_STRING", paths}}},
        {"2 MiB text", two_id, "", {{"UTF8_STRING", two_mib}}},
        {"2 MiB text, Alt pick", two_id, "?plain=true", {{"UTF8_STRING", two_mib}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Owner before(x.display(), {{"UTF8_STRING", "copied before the restore"}}, true);
        ASSERT_TRUE(eventually([&] { return reader.clipboard_owner() == before.window(); }));
        auto restored = shell->daemon("POST", "/clipboard/restore/" + c.id + c.query);
        ASSERT_EQ(restored.at("status"), 200) << json::serialize(restored);
        for (const auto& [target, bytes] : c.pasted) {
            auto pasted = reader.read(target);
            ASSERT_TRUE(pasted) << target;
            EXPECT_TRUE(pasted->complete) << target;
            EXPECT_EQ(pasted->bytes.size(), bytes.size()) << target;
            EXPECT_TRUE(pasted->bytes == bytes) << target;
        }
    }

    // The 20 MiB text goes by the incremental protocol; a paster that stops half way holds up no
    // other and still gets the rest when it carries on.
    {
        Owner before(x.display(), {{"UTF8_STRING", "copied before the restore"}}, true);
        ASSERT_TRUE(eventually([&] { return reader.clipboard_owner() == before.window(); }));
        auto restored = shell->daemon("POST", "/clipboard/restore/" + twenty_id);
        ASSERT_EQ(restored.at("status"), 200) << json::serialize(restored);
        Reader stalled(x.display());
        auto half = stalled.read("UTF8_STRING", 10);
        ASSERT_TRUE(half);
        EXPECT_TRUE(half->incremental && !half->complete);
        auto whole = reader.read("UTF8_STRING");
        ASSERT_TRUE(whole);
        EXPECT_TRUE(whole->incremental && whole->complete);
        EXPECT_TRUE(whole->bytes == twenty_mib);
        auto rest = stalled.resume();
        ASSERT_TRUE(rest);
        EXPECT_TRUE(rest->complete && rest->bytes == twenty_mib);
    }

    // A picture the store cannot give back: 410, and the clipboard keeps what it had.
    const auto record = json::parse(read_file(home.data_root() / "daemon.conn")).as_object();
    const auto port = static_cast<unsigned short>(record.at("port").as_int64());
    const std::string token(record.at("token").as_string());
    ASSERT_TRUE(loopback_http(
        port, "POST", "/__control/clipboard/capture",
        R"({"id":"broken-picture","kind":"image","mimeType":"image/png","imageData":"bm90IGEgcGljdHVyZQ=="})",
        token));
    Owner kept(x.display(), {{"UTF8_STRING", "what the user copied last"}}, true);
    ASSERT_TRUE(eventually([&] { return reader.clipboard_owner() == kept.window(); }));
    auto refused = shell->daemon("POST", "/clipboard/restore/broken-picture");
    EXPECT_EQ(refused.at("status"), 410) << json::serialize(refused);
    EXPECT_EQ(refused.at("body").at("code"), "PAYLOAD_UNAVAILABLE") << json::serialize(refused);
    EXPECT_EQ(reader.clipboard_owner(), kept.window());
    auto pasted = reader.read("UTF8_STRING");
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->bytes, "what the user copied last");
}

}  // namespace
