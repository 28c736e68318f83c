// A deleted entry is gone from the disk while the local daemon still runs: after a delete, after
// Clear all and after retention removes it, its bytes are found in no file of the data folder
// (the history store, its write-ahead log, anything else there).

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/json.hpp>
#include <filesystem>
#include <random>
#include <string>
#include <vector>
#include <zq/base64.hpp>
#include <zq_testing/files.hpp>

#include "local_daemon_fixture.hpp"
#include "session_client.hpp"

namespace fake_daemon::testing {
namespace {

namespace json = boost::json;
namespace fs = std::filesystem;

class DeletedEntries : public LocalDaemonFixture {
  protected:
    // The files of the data folder (and below it) that hold any piece of `bytes`: its start, its
    // end, and a piece of every 4 KiB between, so a part left behind is found too.
    std::vector<std::string> files_holding(const std::string& bytes) const {
        constexpr std::size_t kPiece = 40;
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at + kPiece <= bytes.size(); at += 4096)
            pieces.push_back(bytes.substr(at, kPiece));
        pieces.push_back(bytes.substr(bytes.size() - std::min(kPiece, bytes.size())));
        std::vector<std::string> found;
        for (const auto& item : fs::recursive_directory_iterator(data_dir())) {
            if (!item.is_regular_file()) continue;
            const auto text = zq_testing::read_text(item.path());
            for (const auto& piece : pieces)
                if (text.find(piece) != std::string::npos) {
                    found.push_back(item.path().lexically_relative(data_dir()).string());
                    break;
                }
        }
        return found;
    }
    // The history store with its side files, in bytes.
    std::uintmax_t store_bytes() const {
        std::uintmax_t total = 0;
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::error_code ec;
            auto size = fs::file_size(data_dir() / ("history.sqlite3" + std::string(suffix)), ec);
            if (!ec) total += size;
        }
        return total;
    }
};

std::string capture(const FakeDaemonProcess& daemon, const json::object& record) {
    auto reply = daemon.control("POST", "/__control/clipboard/capture", json::serialize(record));
    EXPECT_TRUE(reply && reply->status == 200u);
    return reply ? std::string(json::parse(reply->body).at("id").as_string()) : std::string();
}

// A text no other file could hold by chance, long enough to need the store's overflow pages when
// `size` is large.
std::string secret(const std::string& name, std::size_t size) {
    std::mt19937 random(std::random_device{}());
    std::string text = "secret " + name + " ";
    while (text.size() < size) text += std::to_string(random()) + " ";
    return text;
}

TEST_F(DeletedEntries, LeaveNoBytesInAnyFileOfTheDataFolder) {
    auto daemon = start();
    ASSERT_TRUE(daemon);
    SessionClient session(*daemon);
    session.data("PUT", "/settings",
                 R"({"retentionPolicy":{"enabled":false,"rules":[],"skipPinned":true,)"
                 R"("evaluation":"anyMatch"}})");

    std::string picture;
    for (int i = 0; i < 3000; ++i) picture.push_back(static_cast<char>((i * 7919 + 13) % 251));
    struct Kept {
        std::string name;
        std::string needle;  // what the files would hold of it
        std::string id;
    };
    std::vector<Kept> kept;
    for (const auto& [name, size] :
         std::vector<std::pair<std::string, std::size_t>>{{"short", 60},
                                                          {"large", 300'000},
                                                          {"aged", 80},
                                                          {"aged large", 200'000},
                                                          {"retained", 70},
                                                          {"stays", 50}}) {
        auto text = secret(name, size);
        kept.push_back({name, text, capture(*daemon, {{"text", text}})});
    }
    const auto image = zq::base64_encode(picture);
    kept.push_back({"image", image,
                    capture(*daemon, {{"kind", "image"},
                                      {"mimeType", "image/png"},
                                      {"imageData", image},
                                      {"imageWidth", 30},
                                      {"imageHeight", 25}})});
    auto by_name = [&](const std::string& name) -> const Kept& {
        for (const auto& k : kept)
            if (k.name == name) return k;
        ADD_FAILURE() << name;
        return kept.front();
    };
    // Each one is on the disk to begin with: the scan finds what is there.
    for (const auto& k : kept) EXPECT_FALSE(files_holding(k.needle).empty()) << k.name;

    for (const auto* name : {"short", "large", "image"})
        session.data("DELETE", "/clipboard/entries/" + by_name(name).id);
    for (const auto* name : {"short", "large", "image"})
        EXPECT_EQ(files_holding(by_name(name).needle), std::vector<std::string>{})
            << name << " after its delete";
    EXPECT_FALSE(files_holding(by_name("stays").needle).empty());

    // Retention: the newest one stays, and the space of the others goes back to the file system.
    const auto before_retention = store_bytes();
    session.data("PUT", "/settings",
                 R"({"retentionPolicy":{"enabled":true,"rules":[{"byCount":{"maxItems":1}}],)"
                 R"("skipPinned":true,"evaluation":"anyMatch"}})");
    for (const auto* name : {"aged", "aged large", "retained"})
        EXPECT_EQ(files_holding(by_name(name).needle), std::vector<std::string>{})
            << name << " after retention";
    EXPECT_FALSE(files_holding(by_name("stays").needle).empty());
    EXPECT_LT(store_bytes() + 150'000, before_retention)
        << "the 200 KB it removed no longer take room on disk";

    session.data("PUT", "/settings",
                 R"({"retentionPolicy":{"enabled":false,"rules":[],"skipPinned":true,)"
                 R"("evaluation":"anyMatch"}})");
    const auto last = secret("last", 150'000);
    capture(*daemon, {{"text", last}});
    ASSERT_FALSE(files_holding(last).empty());
    session.data("POST", "/clipboard/entries/clear");
    for (const auto& needle : {by_name("stays").needle, last})
        EXPECT_EQ(files_holding(needle), std::vector<std::string>{}) << "after Clear all";
    EXPECT_EQ(session.data("GET", "/clipboard/entries?limit=10"), json::value(json::array()));
}

}  // namespace
}  // namespace fake_daemon::testing
