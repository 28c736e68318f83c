#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <map>
#include <zq_json/write.hpp>

#include "commands/device.hpp"

using namespace zq_shell::commands;

namespace {

EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace

TEST(DeviceMeta, RuntimeProfile) {
    EXPECT_EQ(runtime_profile(env_of({})), "default");
    EXPECT_EQ(runtime_profile(env_of({{"ZQ_PROFILE", ""}})), "default");
    EXPECT_EQ(runtime_profile(env_of({{"ZQ_PROFILE", "work laptop"}})), "work laptop");
    EXPECT_EQ(runtime_profile(env_of({{"ZQ_PROFILE", "caf\xc3\xa9"}})), "caf\xc3\xa9");
    EXPECT_EQ(runtime_profile(env_of({{"ZQ_PROFILE", "bad\xff"}})), "default");
    EXPECT_EQ(runtime_profile(env_of({{"ZQ_PROFILE", "\xc3"}})), "default");
}

TEST(DeviceMeta, DevelopmentMode) {
    for (const char* yes : {"development", "dev", "DEV", "Development", "dEvElOpMeNt"})
        EXPECT_TRUE(is_development_env(env_of({{"MORVESSA_ENV", yes}}))) << yes;
    for (const char* no : {"", "prod", "devel", " dev", "developments"})
        EXPECT_FALSE(is_development_env(env_of({{"MORVESSA_ENV", no}}))) << no;
    EXPECT_FALSE(is_development_env(env_of({})));
}

TEST(DeviceMeta, RecordInItsKeyOrder) {
    zq_shell::ShellAppRuntime runtime({"6f1c1d62-2b3e-4f87-9d55-0a4e4c7a9b11", {}, {}, {}});
    auto meta = device_meta(runtime, env_of({{"ZQ_PROFILE", "p"}, {"MORVESSA_ENV", "dev"}}));
    EXPECT_EQ(
        boost::json::serialize(zq_json::to_json(meta)),
        R"({"deviceId":"6f1c1d62-2b3e-4f87-9d55-0a4e4c7a9b11","deviceRole":"gui-host","platform":"linux",)"
        R"("appVersion":"1.0.0","appChannel":"dev","runtimeProfile":"p","developmentMode":true})");
}
