#include "morvessa_app/entry.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

using morvessa_app::merge_no_proxy;

TEST(ProxyExclusions, MergeTable) {
    using O = std::optional<std::string_view>;
    struct Case {
        O upper, lower;
        std::string expected;
    } cases[] = {
        {std::nullopt, std::nullopt, "localhost,127.0.0.1,::1"},
        {"corp.example, localhost", std::nullopt, "corp.example,localhost,127.0.0.1,::1"},
        {" a ,,b,a", std::nullopt, "a,b,localhost,127.0.0.1,::1"},
        {"a,b", "c, * ", "*"},
        {"LOCALHOST", std::nullopt, "LOCALHOST,localhost,127.0.0.1,::1"},
        {"x", "x,y", "x,y,localhost,127.0.0.1,::1"},
        {"\u00a0a\u3000", std::nullopt, "a,localhost,127.0.0.1,::1"},
        {"", "  ,", "localhost,127.0.0.1,::1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(merge_no_proxy(c.upper, c.lower), c.expected)
            << (c.upper ? *c.upper : "-") << " | " << (c.lower ? *c.lower : "-");
}

TEST(ProxyExclusions, BothVariablesEndIdenticalAndInvalidUtf8CountsAsAbsent) {
    setenv("NO_PROXY", "\xff\xfe", 1);
    setenv("no_proxy", "internal", 1);
    ASSERT_TRUE(morvessa_app::apply_proxy_exclusions());
    EXPECT_STREQ(getenv("NO_PROXY"), "internal,localhost,127.0.0.1,::1");
    EXPECT_STREQ(getenv("no_proxy"), "internal,localhost,127.0.0.1,::1");
}

TEST(ProcessEntry, ExitCodes) {
    auto ok_context = [] { return std::make_shared<const zq_webview::Context>(); };
    testing::internal::CaptureStderr();
    EXPECT_EQ(morvessa_app::process_entry(
                  []() -> std::shared_ptr<const zq_webview::Context> {
                      throw std::runtime_error("bad compiled-in url");
                  },
                  [](auto) { return std::string("unreachable"); }),
              101);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("panicked"), std::string::npos);

    testing::internal::CaptureStderr();
    EXPECT_EQ(
        morvessa_app::process_entry(
            ok_context, [](auto) { return std::string("unable to resolve app log directory"); }),
        1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "error while running the Morvessa shell: unable to resolve app log directory\n");
}

TEST(ProcessEntry, ConfigurationIsBuiltOnAThreadWithABigStack) {
    size_t stack = 0;
    morvessa_app::process_entry(
        [&] {
            pthread_attr_t attr;
            pthread_getattr_np(pthread_self(), &attr);
            pthread_attr_getstacksize(&attr, &stack);
            pthread_attr_destroy(&attr);
            return std::make_shared<const zq_webview::Context>();
        },
        [](auto) { return std::string("done"); });
    EXPECT_GE(stack, 8u * 1024 * 1024);
}
