#include <gtest/gtest.h>

#include <zq_platform/shortcuts.hpp>
#include <zq_platform/shortcuts_fake.hpp>

namespace zq_platform {
namespace {

TEST(AcceleratorTest, ParsesModifiersInAnyOrder) {
    struct Case {
        const char* text;
        const char* canonical;
    };
    const Case cases[] = {
        {"ctrl+alt+v", "ctrl+alt+v"},
        {"Alt+Ctrl+V", "ctrl+alt+v"},
        {"super+k", "super+k"},
        {"shift+ctrl+f12", "shift+ctrl+f12"},
        {"control+option+space", "ctrl+alt+space"},
        {"ctrl+ctrl+k", "ctrl+k"},
        {"CmdOrCtrl+/", "ctrl+/"},
    };
    for (const auto& c : cases) {
        auto parsed = parse_accelerator(c.text);
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
        EXPECT_EQ(accelerator_text(*parsed), c.canonical);
    }
    for (const char* bad : {"", "ctrl+", "ctrl++v", "ctrl+alt", "a+b", "ctrl+f25", "ctrl+foo"}) {
        EXPECT_FALSE(parse_accelerator(bad)) << bad;
    }
}

TEST(FakeGlobalShortcutsTest, OneHandlerPerCombination) {
    FakeGlobalShortcuts fake;
    int pressed = 0;
    ASSERT_TRUE(fake.register_shortcut("ctrl+alt+v", [&](ShortcutState s) {
        if (s == ShortcutState::Pressed) ++pressed;
    }));
    EXPECT_FALSE(fake.register_shortcut("alt+ctrl+v", [](ShortcutState) {}));
    EXPECT_TRUE(fake.press("alt+ctrl+v"));
    EXPECT_EQ(pressed, 1);
    fake.take_by_other_client("alt+q");
    EXPECT_FALSE(fake.register_shortcut("alt+q", [](ShortcutState) {}));
    EXPECT_TRUE(fake.unregister_shortcut("ctrl+alt+v"));
    EXPECT_FALSE(fake.unregister_shortcut("ctrl+alt+v"));
    EXPECT_FALSE(fake.press("ctrl+alt+v"));
}

}  // namespace
}  // namespace zq_platform
