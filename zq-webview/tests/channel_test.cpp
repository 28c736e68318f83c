#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <zq_webview/channel.hpp>
#include <zq_webview/headless.hpp>

namespace json = boost::json;

TEST(ChannelReference, OnlyThePagesFormReads) {
    auto id = zq_webview::parse_channel_reference(json::value("__CHANNEL__:42"));
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, 42u);
    for (const json::value& bad :
         {json::value("__CHANNEL__:"), json::value("__CHANNEL__:4x"), json::value("__CHANNEL__:-1"),
          json::value("channel://4"), json::value(42), json::value(nullptr),
          json::value("__CHANNEL__:99999999999999999999999")}) {
        auto r = zq_webview::parse_channel_reference(bad);
        ASSERT_FALSE(r) << json::serialize(bad);
        EXPECT_EQ(r.error(), "malformed channel reference, expected \"__CHANNEL__:<id>\"");
    }
}

TEST(ChannelReference, MessagesReachOnlyTheCallerInOrder) {
    auto backend = zq_webview::make_headless_backend();
    zq_webview::App app(backend);
    ASSERT_TRUE(app.create_window({.label = "updater"}));
    ASSERT_TRUE(app.create_window({.label = "main"}));
    zq_webview::ChannelSender sender(app, "updater", 3);
    for (int i = 0; i < 50; ++i) sender.send(json::value(i));
    backend->drain();
    int expected = 0;
    for (const auto& e : backend->events()) {
        EXPECT_EQ(e.window, "updater");
        EXPECT_EQ(e.event, "channel://3");
        EXPECT_EQ(e.payload_json, std::to_string(expected++));
    }
    EXPECT_EQ(expected, 50);
}
