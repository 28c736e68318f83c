#include "tray/tray.hpp"

#include <gtest/gtest.h>

#include <boost/asio/system_executor.hpp>
#include <zq_webview/headless.hpp>

#include "tray/device_sync/device_sync.hpp"
#include "tray/fake_tray.hpp"

using namespace zq_shell::tray;

TEST(TrayLocale, Resolution) {
    struct Case {
        const char* language;
        const char* locale;
    } cases[] = {{"zh", "zh-CN"},    {"zh-Hans-CN", "zh-CN"}, {"zh-Hant", "zh-TW"},
                 {"ZH_tw", "zh-TW"}, {"zh-HK", "zh-TW"},      {"zh-CN-mo", "zh-TW"},
                 {"JA", "ja-JP"},    {"ja_JP", "ja-JP"},      {"pt-PT", "pt-BR"},
                 {"ru-UA", "ru-RU"}, {"", "en-US"},           {"en-GB", "en-US"},
                 {"de", "en-US"},    {"-ja", "en-US"}};
    for (const auto& c : cases) EXPECT_EQ(resolve_tray_locale(c.language), c.locale) << c.language;
    EXPECT_EQ(tray_menu_labels("ZH-cn").open, "Open");
    EXPECT_EQ(sync_toggle_label("en-US", true), "Disable Sync");
    EXPECT_EQ(sync_toggle_label("pt-BR", true), "Desativar sincronização");
    EXPECT_EQ(sync_toggle_label("zh-CN", false), "开启同步");
}

namespace {
using zq_shell::tray::testing::FakeTray;

TraySetup setup_with(TrayFactory factory) {
    TraySetup setup;
    setup.factory = std::move(factory);
    setup.executor = boost::asio::system_executor();
    return setup;
}
}  // namespace

TEST(Tray, BuildsTheMenuOnceInItsOrderAndRelabels) {
    auto backend = zq_webview::make_headless_backend();
    zq_webview::App app(backend);
    TrayState state;
    int built = 0;
    TrayFactory factory = [&](zq_webview::TraySpec spec) {
        ++built;
        EXPECT_EQ(spec.id, "zq-tray");
        EXPECT_EQ(spec.tooltip, "Morvessa");
        return zq::Result<std::unique_ptr<zq_webview::TrayIcon>, std::string>(
            std::make_unique<FakeTray>(spec.menu));
    };
    ASSERT_TRUE(build_system_tray(app, state, "pt-BR", true, setup_with(factory)));
    ASSERT_TRUE(build_system_tray(app, state, "en-US", false, setup_with(factory)));
    EXPECT_EQ(built, 1);
    ASSERT_TRUE(state.present());

    auto menu = state.record->icon->menu();
    std::vector<std::string> ids;
    ids.reserve(menu.size());
    for (auto& e : menu) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"tray.sync", "tray.devices", "", "tray.open",
                                             "tray.settings", "tray.check_update", "",
                                             "tray.restart", "tray.lightweight", "tray.quit"}));
    EXPECT_EQ(menu[0].text, "Desativar sincronização");
    ASSERT_EQ(menu[1].children.size(), 1u);
    EXPECT_FALSE(menu[1].children[0].enabled);
    EXPECT_EQ(menu[1].children[0].text, "Dispositivos indisponíveis");

    ASSERT_TRUE(set_tray_language(state, "ja-JP"));
    menu = state.record->icon->menu();
    EXPECT_EQ(menu[1].text, "デバイスの同期");
    EXPECT_EQ(menu[1].children[0].text, "デバイスを読み込めません");
    EXPECT_EQ(menu[0].text, "同期をオフにする");
    ASSERT_TRUE(relabel_sync_item(state, false));
    EXPECT_EQ(state.record->icon->menu()[0].text, "同期をオンにする");
}

// The close path asks whether a host shows the icon now, not whether one did at start.
TEST(Tray, PresentFollowsTheTrayHost) {
    auto backend = zq_webview::make_headless_backend();
    zq_webview::App app(backend);
    TrayState state;
    FakeTray* icon = nullptr;
    ASSERT_TRUE(build_system_tray(
        app, state, "en-US", false, setup_with([&](zq_webview::TraySpec spec) {
            auto made = std::make_unique<FakeTray>(spec.menu);
            icon = made.get();
            return zq::Result<std::unique_ptr<zq_webview::TrayIcon>, std::string>(std::move(made));
        })));
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(state.present());
    icon->set_registered(false);  // the panel went away
    EXPECT_FALSE(state.present());
    icon->set_registered(true);  // and came back
    EXPECT_TRUE(state.present());
}

TEST(Tray, NoHostLeavesNoTray) {
    auto backend = zq_webview::make_headless_backend();
    zq_webview::App app(backend);
    TrayState state;
    auto result =
        build_system_tray(app, state, "en-US", false, setup_with([](zq_webview::TraySpec) {
                              return zq::Result<std::unique_ptr<zq_webview::TrayIcon>, std::string>(
                                  zq::fail(std::string("no system tray host")));
                          }));
    EXPECT_FALSE(result);
    EXPECT_FALSE(state.present());
    EXPECT_TRUE(set_tray_language(state, "ja"));
}

TEST(Tray, AThrowingIconBuildLeavesTheAppRunningWithoutTray) {
    auto backend = zq_webview::make_headless_backend();
    zq_webview::App app(backend);
    TrayState state;
    bool device_sync_started = false;
    auto setup = setup_with(
        [](zq_webview::TraySpec) -> zq::Result<std::unique_ptr<zq_webview::TrayIcon>, std::string> {
            throw std::runtime_error("host vanished");
        });
    setup.start_device_sync = [&](auto, auto) { device_sync_started = true; };
    EXPECT_TRUE(build_system_tray(app, state, "en-US", false, setup));
    EXPECT_FALSE(state.present());
    EXPECT_TRUE(device_sync_started);  // the device task exists without an icon
}
