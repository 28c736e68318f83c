#include <gtest/gtest.h>

#include <zq_webview/updater/release.hpp>

namespace zu = zq_webview::updater;

TEST(ReleaseDate, DisplayFormTable) {
    struct Case {
        const char* wire;
        const char* shown;
    };
    for (auto [wire, shown] : std::initializer_list<Case>{
             {"2025-01-15T08:30:00Z", "2025-01-15 8:30:00.0 +00:00:00"},
             {"2025-01-15T18:05:09.120+05:30", "2025-01-15 18:05:09.12 +05:30:00"},
             {"2024-02-29T00:00:00.000000001-08:00", "2024-02-29 0:00:00.000000001 -08:00:00"},
             {"2025-12-31 23:59:59.5z", "2025-12-31 23:59:59.5 +00:00:00"},
         }) {
        auto parsed = zu::parse_rfc3339(wire);
        ASSERT_TRUE(parsed) << wire;
        EXPECT_EQ(zu::display_text(*parsed), shown) << wire;
    }
    for (const char* bad : {"", "2025-01-15", "2025-01-15T08:30Z", "2025-02-30T00:00:00Z",
                            "2023-02-29T00:00:00Z", "2025-01-15T08:30:00", "2025-01-15T08:30:00.Z",
                            "2025-01-15T08:30:00+0530", "2025-01-15T08:30:00Z trailing"})
        EXPECT_FALSE(zu::parse_rfc3339(bad)) << bad;
}

TEST(Manifest, ReadsTheFieldsAndRefusesAnythingMalformed) {
    auto manifest = zu::parse_manifest(R"({
        "version": "1.3.0", "notes": "Fixes", "pub_date": "2025-01-15T08:30:00Z",
        "platforms": {"linux-x86_64": {"url": "https://r.example/p.AppImage", "signature": "c2ln"}}
    })");
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->version, "1.3.0");
    EXPECT_EQ(manifest->notes, "Fixes");
    ASSERT_TRUE(manifest->pub_date);
    EXPECT_EQ(manifest->platforms.at("linux-x86_64").url, "https://r.example/p.AppImage");

    auto bare = zu::parse_manifest(R"({"version":"1.3.0","notes":null,"platforms":{}})");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->notes);
    EXPECT_FALSE(bare->pub_date);

    for (
        const char* bad : {
            "not json",
            "[]",
            R"({"platforms":{}})",
            R"({"version":1,"platforms":{}})",
            R"({"version":"1.3.0"})",
            R"({"version":"1.3.0","pub_date":"yesterday","platforms":{}})",
            R"({"version":"1.3.0","platforms":{"linux-x86_64":{"url":"https://x/p"}}})",
            R"({"version":"1.3.0","platforms":{"linux-x86_64":{"url":"http://x/p","signature":"s"}}})",
        }) {
        auto parsed = zu::parse_manifest(bad);
        ASSERT_FALSE(parsed) << bad;
        // The word the failure sorter reads as a malformed answer.
        EXPECT_NE(parsed.error().find("json"), std::string::npos) << parsed.error();
    }
}
