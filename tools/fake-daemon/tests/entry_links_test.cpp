// The web addresses the stand-in finds in an entry's text, as the pages read them: `linkUrls`,
// one `linkDomains` item for each, and the "link" tag of the entry and of its search hits.

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fake_daemon/testing/fake_daemon_process.hpp>

namespace fake_daemon::testing {
namespace {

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
        const char* text;
        std::vector<std::string> urls;
        std::vector<std::string> domains;
    } cases[] = {
        {"https://example.com", {"https://example.com"}, {"example.com"}},
        {"Visit HTTPS://Example.COM/Path?q=1#top.",
         {"HTTPS://Example.COM/Path?q=1#top"},
         {"example.com"}},
        {"(see http://a.example/x) or <https://b.example/>",
         {"http://a.example/x", "https://b.example/"},
         {"a.example", "b.example"}},
        {"https://en.example/wiki/Set_(mathematics), said she",
         {"https://en.example/wiki/Set_(mathematics)"},
         {"en.example"}},
        {"http://c.example and again http://c.example", {"http://c.example"}, {"c.example"}},
        {"https://[::1]:8080/status", {"https://[::1]:8080/status"}, {"[::1]"}},
        {"ftp://d.example, mailto:someone@e.example, xhttp://f.example", {}, {}},
        {"only a scheme: https:// and a name: example.com", {}, {}},
        {"caf\xC3\xA9: https://g.example/caf\xC3\xA9\xE2\x80\xA6 https://b\xC3\xBC.example/",
         {"https://g.example/caf\xC3\xA9", "https://b\xC3\xBC.example/"},
         {"g.example", "b\xC3\xBC.example"}},
    };
    // A megabyte of broken addresses in one run is looked at once, not once for each of them.
    std::string run;
    while (run.size() < std::size_t{1024} * 1024) run += "http://[";
    const std::string ending = " then https://j.example/";
    struct Long {
        std::string text;
        std::vector<std::string> urls;
        std::vector<std::string> domains;
    } long_cases[] = {{run + ending, {"https://j.example/"}, {"j.example"}}};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    for (const auto& c : long_cases) all.push_back({c.text.c_str(), c.urls, c.domains});
    for (const auto& c : all) {
        SCOPED_TRACE(std::string(c.text).substr(0, 80));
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

}  // namespace
}  // namespace fake_daemon::testing
