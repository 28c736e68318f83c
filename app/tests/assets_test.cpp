#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include "morvessa_app/application_context.hpp"
#include "morvessa_app/asset_table.hpp"

using morvessa_app::AssetTable;

namespace {
std::string served(std::string_view path) {
    AssetTable table;
    auto asset = zq_webview::resolve_page_request(table, path);
    return asset ? asset->key : "<none>";
}
}  // namespace

TEST(EmbeddedPages, RequestFallbacks) {
    struct Case {
        const char* path;
        const char* key;
    } cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/quick-panel", "/quick-panel.html"},
        {"/updater.html", "/updater.html"},
        {"/settings", "/index.html"},
        {"/assets/missing-font-00000000.woff2", "/index.html"},
        {"/INDEX.HTML", "/index.html"},
        {"/Quick-Panel.html", "/index.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(served(c.path), c.key) << c.path;
}

TEST(EmbeddedPages, EveryKeyIsFoundAndDecompressesFresh) {
    AssetTable table;
    auto keys = table.keys();
    ASSERT_FALSE(keys.empty());
    for (const auto& key : keys) {
        auto first = table.get(key);
        ASSERT_TRUE(first) << key;
        auto second = table.get(key);
        ASSERT_TRUE(second);
        EXPECT_EQ(*first, *second);
        EXPECT_NE(first->data(), second->data());
    }
    EXPECT_FALSE(table.get("/index.htm"));
    EXPECT_FALSE(table.get("index.html"));
}

TEST(EmbeddedPages, PageTitles) {
    AssetTable table;
    struct Case {
        const char* key;
        const char* title;
    } cases[] = {{"/index.html", "<title>Morvessa</title>"},
                 {"/quick-panel.html", "<title>Clipboard History</title>"},
                 {"/updater.html", "<title>Morvessa Update</title>"}};
    for (const auto& c : cases) {
        auto page = table.get(c.key);
        ASSERT_TRUE(page) << c.key;
        EXPECT_NE(page->find(c.title), std::string::npos) << c.key;
    }
}

TEST(EmbeddedPages, ScriptHashesAreSha256OfTheDecompressedScriptsInKeyOrder) {
    AssetTable table;
    std::vector<std::string> expected;
    for (const auto& key : table.keys()) {
        if (key.size() < 3 || key.substr(key.size() - 3) != ".js") continue;
        auto bytes = table.get(key);
        ASSERT_TRUE(bytes);
        unsigned char digest[SHA256_DIGEST_LENGTH];
        SHA256(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size(), digest);
        unsigned char b64[64] = {};
        EVP_EncodeBlock(b64, digest, SHA256_DIGEST_LENGTH);
        expected.push_back("'sha256-" + std::string(reinterpret_cast<char*>(b64)) + "'");
        EXPECT_EQ(expected.back().size(), 53u);
    }
    EXPECT_EQ(table.script_hashes("/index.html"), expected);
}

TEST(ApplicationContext, MainWindowAndIdentity) {
    auto context = morvessa_app::build_application_context(std::make_shared<AssetTable>());
    EXPECT_EQ(context->product_name, "Morvessa");
    EXPECT_EQ(context->version, "1.0.0");
    EXPECT_EQ(context->identifier, "app.morvessa.desktop");
    const auto* main = context->window("main");
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->visible);
    EXPECT_FALSE(main->devtools);
    EXPECT_EQ(main->width, 800);
    EXPECT_EQ(main->min_width, 900);
    EXPECT_EQ(main->min_height, 600);
    EXPECT_EQ(context->windows.size(), 1u);
    const auto& updater = context->plugins.at("updater");
    EXPECT_EQ(updater.at("endpoints").as_array().size(), 2u);
    EXPECT_EQ(updater.at("pubkey").as_string().size(), 152u);
}

TEST(PermissionTable, CountsAndGrants) {
    auto table = morvessa_app::build_permission_table();
    EXPECT_EQ(table.allowed.size(), 134u);
    size_t updater = 0;
    for (const auto& [key, grants] : table.allowed)
        if (table.allows(key, "updater", "updater", true)) ++updater;
    EXPECT_EQ(updater, 99u);
    struct Case {
        const char* key;
        const char* window;
        bool allowed;
    } cases[] = {
        {"plugin:window|hide", "updater", false},
        {"plugin:window|minimize", "updater", false},
        {"plugin:window|close", "updater", true},
        {"plugin:opener|reveal_item_in_dir", "updater", false},
        {"plugin:opener|open_url", "updater", true},
        {"plugin:autostart|enable", "quick-panel", true},
        {"plugin:autostart|is_enabled", "updater", false},
        {"plugin:webview|set_webview_zoom", "updater", true},
        {"plugin:window|set_size", "main", false},
        {"plugin:app|version", "somewhere-else", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(table.allows(c.key, c.window, c.window, true), c.allowed)
            << c.key << " " << c.window;
    EXPECT_FALSE(table.allows("plugin:window|close", "main", "main", false));
}
