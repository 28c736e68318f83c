#include <gtest/gtest.h>

#include <zq_webview/headless.hpp>
#include <zq_webview/single_instance.hpp>

using namespace zq_webview;

TEST(SingleInstance, SecondLaunchForwardsItsArgumentsAndReleaseFreesTheName) {
    const std::string name = "zq-test-" + std::to_string(getpid());
    SingleInstance::Role role;
    auto primary = SingleInstance::acquire(name, {}, role);
    ASSERT_TRUE(primary);
    ASSERT_EQ(role, SingleInstance::Role::Primary);

    auto backend = make_headless_backend();
    App app(backend);
    std::vector<SecondInstance> seen;
    Handlers h;
    h.second_instance = [&](App&, const SecondInstance& launch) { seen.push_back(launch); };
    app.set_handlers(std::move(h));
    (*primary)->serve(app);

    auto second = SingleInstance::acquire(name, {{"morvessa", "--quick-panel"}, "/tmp"}, role);
    ASSERT_TRUE(second);
    EXPECT_EQ(role, SingleInstance::Role::Forwarded);
    ASSERT_TRUE(backend->wait_and_drain(std::chrono::seconds(5)));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].args, (std::vector<std::string>{"morvessa", "--quick-panel"}));
    EXPECT_EQ(seen[0].cwd, "/tmp");

    (*primary)->release();
    auto successor = SingleInstance::acquire(name, {}, role);
    ASSERT_TRUE(successor);
    EXPECT_EQ(role, SingleInstance::Role::Primary);
}
