// Which entries are links, as the pages read them: `linkUrls`, one `linkDomains` item for each,
// and the "link" tag of the entry and of its search hits, only for a text that consists of
// addresses alone; also for entries an earlier build kept with other link fields.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <boost/json.hpp>
#include <chrono>
#include <fake_daemon/links.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>

#include "local_daemon_fixture.hpp"
#include "session_client.hpp"

namespace fake_daemon::testing {
namespace {

// Joins its parts into one text without a temporary for each `+`.
template <typename... Parts>
std::string joined(const Parts&... parts) {
    std::string out;
    (out += ... += parts);
    return out;
}

namespace json = boost::json;

TEST(EntryLinks, AddressesInTextBecomeLinksWithTheirDomains) {
    auto started = FakeDaemonProcess::start({});
    ASSERT_TRUE(started) << (started ? "" : started.error());
    auto& daemon = **started;
    auto connect = daemon.request("POST", "/auth/connect", R"({"clientType":"gui","pid":1})",
                                  {{"Authorization", "Bearer " + daemon.token()}});
    ASSERT_TRUE(connect);
    const std::vector<std::pair<std::string, std::string>> auth{
        {"Authorization",
         "Session " +
             std::string(json::parse(connect->body).at("data").at("sessionToken").as_string())}};

    struct Case {
        std::string text;
        std::vector<std::string> urls;
        std::vector<std::string> domains;
    };
    std::vector<Case> all{
        {"https://example.com", {"https://example.com"}, {"example.com"}},
        {"  HTTPS://Example.COM/Path?q=1#top \n",
         {"HTTPS://Example.COM/Path?q=1#top"},
         {"example.com"}},
        {"http://a.example/x\nhttps://b.example/\thttp://a.example/x",
         {"http://a.example/x", "https://b.example/"},
         {"a.example", "b.example"}},
        {"https://en.example/wiki/Set_(mathematics)",
         {"https://en.example/wiki/Set_(mathematics)"},
         {"en.example"}},
        {"https://[::1]:8080/status", {"https://[::1]:8080/status"}, {"[::1]"}},
        {"https://g.example/caf\xC3\xA9 https://b\xC3\xBC.example/",
         {"https://g.example/caf\xC3\xA9", "https://b\xC3\xBC.example/"},
         {"g.example", "b\xC3\xBC.example"}},
        // A text that says more than its addresses is a text: its words are what it shows.
        {"see https://example.org/x for the steps", {}, {}},
        {"Visit https://example.com/path.", {}, {}},
        {"(see http://a.example/x) or <https://b.example/>", {}, {}},
        {"<https://b.example/>", {}, {}},
        {"https://a.example/ and https://b.example/", {}, {}},
        {"ftp://d.example", {}, {}},
        {"mailto:someone@e.example", {}, {}},
        {"xhttp://f.example", {}, {}},
        {"https:// example.com", {}, {}},
        {"http:///no-host", {}, {}},
        {"   \n\t", {}, {}},
    };
    // Words end at any white space, in the languages whose texts use other spaces too: an
    // ideographic space, an em space, a no-break space, a line separator, a next-line character.
    for (const std::string space :
         {"\xE3\x80\x80", "\xE2\x80\x83", "\xC2\xA0", "\xE2\x80\xA8", "\xC2\x85"}) {
        all.push_back(
            {"https://example.org/a" + space + "\xE3\x82\x92\xE8\xA6\x8B\xE3\x81\xA6", {}, {}});
        all.push_back({"https://a.example" + space + "https://b.example",
                       {"https://a.example", "https://b.example"},
                       {"a.example", "b.example"}});
        all.push_back({"https://a.example/x" + space, {"https://a.example/x"}, {"a.example"}});
        all.push_back({joined(space, space, "https://a.example/y", space, "\n"),
                       {"https://a.example/y"},
                       {"a.example"}});
    }
    // Many addresses: the first 64 are listed.
    std::string many;
    std::vector<std::string> first;
    std::vector<std::string> first_domains;
    for (int i = 0; i < 70; ++i) {
        const auto host = "h" + std::to_string(i) + ".example";
        many += "https://" + host + "/ ";
        if (i < 64) {
            first.push_back("https://" + host + "/");
            first_domains.push_back(host);
        }
    }
    all.push_back({many, first, first_domains});
    // A megabyte of broken addresses, and an address longer than any a browser takes.
    std::string run;
    while (run.size() < std::size_t{1024} * 1024) run += "http://[";
    all.push_back({run + " then https://j.example/", {}, {}});
    all.push_back({"https://k.example/" + std::string(std::size_t{70} * 1024, 'a'), {}, {}});
    for (const auto& c : all) {
        SCOPED_TRACE(c.text.substr(0, 80));
        auto added = daemon.request("POST", "/__control/clipboard/capture",
                                    json::serialize(json::object{{"text", c.text}}));
        ASSERT_TRUE(added && added->status == 200u);
        const std::string id(json::parse(added->body).at("id").as_string());

        auto listed = daemon.request("GET", "/clipboard/entries?limit=1", "", auth);
        ASSERT_TRUE(listed && listed->status == 200u);
        auto entry = json::parse(listed->body).at("data").at(0);
        ASSERT_EQ(entry.at("id"), json::value(id));
        json::array urls(c.urls.begin(), c.urls.end());
        json::array domains(c.domains.begin(), c.domains.end());
        EXPECT_EQ(entry.at("linkUrls"), json::value(urls));
        EXPECT_EQ(entry.at("linkDomains"), json::value(domains));
        auto tags = c.urls.empty() ? json::array() : json::array{"link"};
        EXPECT_EQ(entry.at("contentTags"), json::value(tags));

        auto found = daemon.request("GET", "/search/query?query=&limit=1", "", auth);
        ASSERT_TRUE(found && found->status == 200u);
        auto hit = json::parse(found->body).at("data").at("items").at(0);
        ASSERT_EQ(hit.at("entryId"), json::value(id));
        EXPECT_EQ(hit.at("linkUrls"), json::value(urls));
        EXPECT_EQ(hit.at("tags"), json::value(tags));
    }

    // Files and images carry no links of their own, and links a caller gives are kept as given.
    auto file =
        daemon.request("POST", "/__control/clipboard/capture",
                       R"({"kind":"file","text":"file:///tmp/https://h.example","fileSizes":[1]})");
    ASSERT_TRUE(file && file->status == 200u);
    auto given = daemon.request(
        "POST", "/__control/clipboard/capture",
        R"({"text":"no address","linkUrls":["https://i.example/"],"linkDomains":["i.example"]})");
    ASSERT_TRUE(given && given->status == 200u);
    auto listed = daemon.request("GET", "/clipboard/entries?limit=2", "", auth);
    ASSERT_TRUE(listed && listed->status == 200u);
    auto entries = json::parse(listed->body).at("data");
    EXPECT_EQ(entries.at(0).at("linkUrls"), json::value(json::array{"https://i.example/"}));
    EXPECT_EQ(entries.at(0).at("contentTags"), json::value(json::array{"link"}));
    EXPECT_EQ(entries.at(1).at("linkUrls"), json::value(json::array()));
    EXPECT_EQ(entries.at(1).at("contentTags"), json::value(json::array()));
}

// Every character Unicode counts as white space separates words and is trimmed; a character
// that only looks like a space (a zero-width space) is part of the word.
TEST(EntryLinks, EveryUnicodeWhiteSpaceSeparatesWords) {
    const std::vector<std::string> spaces{
        "\t",           "\n",           "\v",
        "\f",           "\r",           " ",
        "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80",
        "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
        "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
        "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88",
        "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
        "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F",
        "\xE3\x80\x80",
    };
    const std::vector<std::string> both{"https://a.example/", "https://b.example/"};
    for (const auto& space : spaces) {
        SCOPED_TRACE(::testing::PrintToString(space));
        EXPECT_EQ(link_urls_of_text(
                      joined(space, "https://a.example/", space, "https://b.example/", space)),
                  both);
        EXPECT_TRUE(link_urls_of_text("https://a.example/" + space + "words").empty());
    }
    EXPECT_EQ(link_urls_of_text("https://a.example/x\xE2\x80\x8By"),
              std::vector<std::string>{"https://a.example/x\xE2\x80\x8By"});
}

// Copies made to be slow to judge: long runs of closing brackets after an address, with and
// without a space between, filling 32 MiB. How long they take is measured by
// bench-fake-daemon-links-links_bench, not here.
TEST(EntryLinks, LargeCopiesOfBracketRunsAreJudgedInOnePass) {
    constexpr std::size_t kCopy = std::size_t{32} * 1024 * 1024;
    auto repeated = [&](const std::string& unit) {
        std::string text;
        text.reserve(kCopy + unit.size());
        while (text.size() < kCopy) text += unit;
        return text;
    };
    for (std::size_t run : {std::size_t{60'000}, std::size_t{2'000}}) {
        SCOPED_TRACE(run);
        EXPECT_TRUE(
            link_urls_of_text(repeated("https://a.example/x " + std::string(run, ')') + " "))
                .empty());
        // Joined to it, the brackets are part of one address (a path may hold them), copied
        // over and over.
        const auto joined = "https://a.example/x" + std::string(run, ')');
        EXPECT_EQ(link_urls_of_text(repeated(joined + " ")), std::vector<std::string>{joined});
    }
    // The same address over and over is one link.
    EXPECT_EQ(link_urls_of_text(repeated("https://a.example/x\n")),
              std::vector<std::string>{"https://a.example/x"});
}

class KeptEntryLinks : public LocalDaemonFixture {};

// Entries an earlier build kept carry the link fields it gave them: a sentence with its address
// listed as a link, and a bare address with none. Both are read by today's rule.
TEST_F(KeptEntryLinks, EntriesKeptEarlierAreJudgedByTheTextTheyHold) {
    {
        auto first = start();
        ASSERT_TRUE(first);
        ASSERT_TRUE(first->terminate());
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const json::object sentence{{"id", "kept-sentence"},
                                {"kind", "text"},
                                {"text", "see https://example.org/x for the steps"},
                                {"activeTime", now - 2000},
                                {"tags", json::array{"link"}},
                                {"linkUrls", json::array{"https://example.org/x"}},
                                {"linkDomains", json::array{"example.org"}}};
    const json::object address{{"id", "kept-address"},
                               {"kind", "text"},
                               {"text", "https://example.org/docs"},
                               {"activeTime", now - 1000},
                               {"tags", json::array()},
                               {"linkUrls", json::array()},
                               {"linkDomains", json::array()}};
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data_dir() / "history.sqlite3").c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT INTO entries VALUES ('kept-sentence', 1, '" +
                            json::serialize(sentence) + "'), ('kept-address', 2, '" +
                            json::serialize(address) + "');";
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto daemon = start();
    ASSERT_TRUE(daemon);
    SessionClient session(*daemon);
    auto listed = session.data("GET", "/clipboard/entries?limit=10");
    ASSERT_EQ(listed.as_array().size(), 2u) << listed;
    const auto& link = listed.at(0);
    const auto& text = listed.at(1);
    EXPECT_EQ(link.at("id"), "kept-address");
    EXPECT_EQ(link.at("linkUrls"), json::value(json::array{"https://example.org/docs"}));
    EXPECT_EQ(link.at("linkDomains"), json::value(json::array{"example.org"}));
    EXPECT_EQ(link.at("contentTags"), json::value(json::array{"link"}));
    EXPECT_EQ(text.at("id"), "kept-sentence");
    EXPECT_EQ(text.at("preview"), "see https://example.org/x for the steps");
    EXPECT_EQ(text.at("linkUrls"), json::value(json::array()));
    EXPECT_EQ(text.at("linkDomains"), json::value(json::array()));
    EXPECT_EQ(text.at("contentTags"), json::value(json::array()));

    // The Link filter finds the address alone.
    auto links = session.data("GET", "/search/query?query=&tags=link&limit=10");
    ASSERT_EQ(links.at("items").as_array().size(), 1u) << links;
    EXPECT_EQ(links.at("items").at(0).at("entryId"), "kept-address");
    auto words = session.data("GET", "/search/query?query=steps&limit=10");
    ASSERT_EQ(words.at("items").as_array().size(), 1u) << words;
    EXPECT_EQ(words.at("items").at(0).at("linkUrls"), json::value(json::array()));
    EXPECT_EQ(words.at("items").at(0).at("tags"), json::value(json::array()));
}

}  // namespace
}  // namespace fake_daemon::testing
