#include "zq_desktop/shortcuts/bindings.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <zq_json/read.hpp>
#include <zq_json/write.hpp>

namespace zq_desktop::shortcuts {
namespace {

struct NormaliseCase {
    const char* input;
    std::optional<std::string> expected;
};

TEST(ShortcutNormalisation, BindingsNormaliseTokensAndSegments) {
    const NormaliseCase cases[] = {
        {"Ctrl + Alt + V", "ctrl+alt+v"},
        {"Cmd+Shift+K", "ctrl+shift+k"},
        {"Meta+K", "super+k"},
        {"SUPER+k", "super+k"},
        {"command+mod+x", "ctrl+ctrl+x"},
        {"shift+ctrl+k", "shift+ctrl+k"},
        {"ctrl+ctrl+k", "ctrl+ctrl+k"},
        {"ctrl++v", "ctrl++v"},
        {"  ctrl+k    ctrl+j  ", "ctrl+k ctrl+j"},
        {"a b c", "a b"},
        {"ctrl+alt+v ctrl+alt+v", "ctrl+alt+v ctrl+alt+v"},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize_shortcut_binding(c.input), c.expected) << c.input;
    }
}

TEST(ShortcutNormalisation, ChordSegmentsTakeAtMostTwoWithoutNormalising) {
    EXPECT_EQ(chord_segments("A  B C"), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(chord_segments("  ").empty());
    EXPECT_EQ(chord_segments("ctrl+k"), (std::vector<std::string>{"ctrl+k"}));
}

TEST(ShortcutNormalisation, ListFallsBackToDefaultWhenNothingRemains) {
    const std::vector<std::string> fallback{"ctrl+alt+v"};
    EXPECT_EQ(normalize_shortcut_bindings(std::nullopt), fallback);
    EXPECT_EQ(normalize_shortcut_bindings(std::vector<std::string>{}), fallback);
    EXPECT_EQ(normalize_shortcut_bindings(std::vector<std::string>{"", "  "}), fallback);
    EXPECT_EQ(normalize_shortcut_bindings(std::vector<std::string>{"", "Alt+Q"}),
              (std::vector<std::string>{"alt+q"}));
    EXPECT_EQ(normalize_shortcut_bindings(std::vector<std::string>{"ctrl+q", "ctrl+q"}),
              (std::vector<std::string>{"ctrl+q", "ctrl+q"}));
}

TEST(ShortcutNormalisation, ResolveQuickPanelShortcutsFromMap) {
    const std::vector<std::string> fallback{"ctrl+alt+v"};
    KeyboardShortcutMap map;
    EXPECT_EQ(resolve_quick_panel_shortcuts(map), fallback);
    map["clipboard.search"] = ShortcutKeyDto::single("ctrl+f");
    EXPECT_EQ(resolve_quick_panel_shortcuts(map), fallback);
    map["global.toggleQuickPanel"] = ShortcutKeyDto::single("  ");
    EXPECT_EQ(resolve_quick_panel_shortcuts(map), fallback);
    map["global.toggleQuickPanel"] = ShortcutKeyDto::multiple({});
    EXPECT_EQ(resolve_quick_panel_shortcuts(map), fallback);
    map["global.toggleQuickPanel"] = ShortcutKeyDto::single("Cmd+Shift+V");
    EXPECT_EQ(resolve_quick_panel_shortcuts(map), (std::vector<std::string>{"ctrl+shift+v"}));
    map["global.toggleQuickPanel"] = ShortcutKeyDto::multiple({"", "alt+q", "ctrl+k ctrl+v"});
    EXPECT_EQ(resolve_quick_panel_shortcuts(map),
              (std::vector<std::string>{"alt+q", "ctrl+k ctrl+v"}));
}

// The settings record's own type: what the shell settings file and the settings command read.
TEST(ShortcutKeyJson, ReadsStringOrArrayOfStringsOnly) {
    auto single = zq_json::from_json<ShortcutKeyDto>(boost::json::parse(R"("ctrl+k")"));
    ASSERT_TRUE(single);
    EXPECT_EQ(*single, ShortcutKeyDto::single("ctrl+k"));
    auto multiple = zq_json::from_json<ShortcutKeyDto>(boost::json::parse(R"(["a","b"])"));
    ASSERT_TRUE(multiple);
    EXPECT_EQ(*multiple, ShortcutKeyDto::multiple({"a", "b"}));
    for (const char* bad : {"1", "{}", "null", "[1]", "[\"a\", null]", "true"}) {
        auto read = zq_json::from_json<ShortcutKeyDto>(boost::json::parse(bad));
        ASSERT_FALSE(read) << bad;
        EXPECT_EQ(read.error(), "data did not match any variant of untagged enum ShortcutKeyDto");
    }
}

TEST(ShortcutKeyJson, MapRoundTrips) {
    auto json = boost::json::parse(R"({"global.toggleQuickPanel":["ctrl+q"],"x.y":"alt+1"})");
    auto map = zq_json::from_json<KeyboardShortcutMap>(json);
    ASSERT_TRUE(map);
    EXPECT_EQ(zq_json::to_json(*map), json);
    EXPECT_FALSE(zq_json::from_json<KeyboardShortcutMap>(boost::json::parse(R"({"a":5})")));
    EXPECT_EQ(shortcut_bindings(map->at("x.y")), std::vector<std::string>{"alt+1"});
}

}  // namespace
}  // namespace zq_desktop::shortcuts
