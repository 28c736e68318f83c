#include "zq_desktop/shortcuts/registry.hpp"

#include <gtest/gtest.h>

#include <zq_platform/shortcuts_fake.hpp>

namespace zq_desktop::shortcuts {
namespace {

using namespace std::chrono_literals;
using zq_platform::FakeGlobalShortcuts;

struct RegistryFixture : ::testing::Test {
    std::shared_ptr<FakeGlobalShortcuts> facility = std::make_shared<FakeGlobalShortcuts>();
    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
    int fired = 0;
    PluginShortcutRegistry registry{facility, [this] { ++fired; }, [this] { return now; }};
};

TEST_F(RegistryFixture, PlainShortcutFiresOnPressOnly) {
    ASSERT_TRUE(registry.register_binding("ctrl+alt+v"));
    EXPECT_TRUE(facility->is_registered("alt+ctrl+v"));
    facility->release("ctrl+alt+v");
    EXPECT_EQ(fired, 0);
    facility->press("ctrl+alt+v");
    EXPECT_EQ(fired, 1);
}

TEST_F(RegistryFixture, LeaderChordCompletesWithinOneSecondInclusive) {
    ASSERT_TRUE(registry.register_binding("ctrl+k ctrl+v"));
    facility->press("ctrl+v");  // no leader yet
    EXPECT_EQ(fired, 0);

    facility->press("ctrl+k");
    now += 1000ms;
    facility->release("ctrl+v");  // releases never complete
    facility->press("ctrl+v");
    EXPECT_EQ(fired, 1);

    facility->press("ctrl+k");
    now += 1001ms;
    facility->press("ctrl+v");
    EXPECT_EQ(fired, 1);
    // Still armed but expired until the next leader press re-arms it.
    EXPECT_EQ(registry.chord_state()->state.pending, std::optional<std::string>("ctrl+v"));
    facility->press("ctrl+k");
    now += 10ms;
    facility->press("ctrl+v");
    EXPECT_EQ(fired, 2);
}

TEST_F(RegistryFixture, DoubleTapArmsThenFiresThenArmsAgain) {
    ASSERT_TRUE(registry.register_binding("ctrl+alt+v ctrl+alt+v"));
    EXPECT_EQ(facility->registered(), (std::vector<std::string>{"ctrl+alt+v"}));
    facility->press("ctrl+alt+v");
    now += 500ms;
    facility->press("ctrl+alt+v");
    EXPECT_EQ(fired, 1);
    now += 100ms;
    facility->press("ctrl+alt+v");  // third press arms again
    EXPECT_EQ(fired, 1);
    now += 1500ms;
    facility->press("ctrl+alt+v");  // too late: re-arms
    EXPECT_EQ(fired, 1);
    now += 1500ms;
    facility->press("ctrl+alt+v");
    EXPECT_EQ(fired, 1);
}

TEST_F(RegistryFixture, ArmingOneChordReplacesAnother) {
    ASSERT_TRUE(registry.register_binding("ctrl+a ctrl+1"));
    ASSERT_TRUE(registry.register_binding("ctrl+b ctrl+2"));
    facility->press("ctrl+a");
    facility->press("ctrl+b");
    facility->press("ctrl+1");
    EXPECT_EQ(fired, 0);
    facility->press("ctrl+2");
    EXPECT_EQ(fired, 1);
}

TEST_F(RegistryFixture, FailedSecondSegmentTakesTheLeaderBack) {
    facility->take_by_other_client("ctrl+j");
    auto status = registry.register_binding("ctrl+k ctrl+j");
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().rfind("Failed to register shortcut 'ctrl+j': ", 0), 0u);
    EXPECT_TRUE(facility->registered().empty());
}

TEST_F(RegistryFixture, UnregisterRemovesEverySegmentAndAlwaysSucceeds) {
    ASSERT_TRUE(registry.register_binding("ctrl+k ctrl+j"));
    EXPECT_TRUE(registry.unregister_binding("ctrl+k ctrl+j"));
    EXPECT_TRUE(facility->registered().empty());
    EXPECT_TRUE(registry.unregister_binding("ctrl+k ctrl+j"));
    EXPECT_TRUE(registry.register_binding("   "));  // nothing to register
}

TEST_F(RegistryFixture, SwapRollsBackWhenANewBindingIsTaken) {
    ASSERT_TRUE(replace_global_shortcuts(registry, {}, {"ctrl+alt+v"}));
    facility->take_by_other_client("alt+w");
    auto status = replace_global_shortcuts(registry, {"ctrl+alt+v"}, {"alt+q", "alt+w"});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().rfind("Failed to register shortcut 'alt+w': ", 0), 0u);
    EXPECT_EQ(facility->registered(), (std::vector<std::string>{"ctrl+alt+v"}));
    facility->press("ctrl+alt+v");
    EXPECT_EQ(fired, 1);
}

TEST_F(RegistryFixture, SwapToTheSameBindingReRegistersIt) {
    ASSERT_TRUE(replace_global_shortcuts(registry, {}, {"alt+x"}));
    auto before = facility->calls().size();
    ASSERT_TRUE(replace_global_shortcuts(registry, {"alt+x"}, {"alt+x"}));
    auto calls = facility->calls();
    // unregister old, defensive unregister, register.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + static_cast<long>(before), calls.end()),
              (std::vector<std::string>{"-alt+x", "-alt+x", "+alt+x"}));
    EXPECT_TRUE(facility->is_registered("alt+x"));
}

TEST(CurrentShortcutsTest, CopiesAndReplaces) {
    CurrentShortcuts current({"a"});
    auto copy = current.current_shortcuts();
    current.replace({"b", "c"});
    EXPECT_EQ(copy, (std::vector<std::string>{"a"}));
    EXPECT_EQ(current.current_shortcuts(), (std::vector<std::string>{"b", "c"}));
}

}  // namespace
}  // namespace zq_desktop::shortcuts
