#include "visual_effects.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <thread>
#include <zq_platform/hardware.hpp>
#include <zq_webview/context.hpp>

#include "commands/harness.hpp"
#include "content_lock/fixture.hpp"

namespace zq_shell::visual_effects {
namespace {

namespace fs = std::filesystem;
namespace json = boost::json;
using namespace std::chrono_literals;
using commands::content_lock::testing::LogCapture;
constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "zq-effects-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};
void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// ---- probe

TEST(VisualEffectsProbe, ClassifiesTheEvidenceInRuleOrder) {
    using E = EvidenceClass;
    struct Case {
        std::optional<std::uint64_t> cores;
        std::uint64_t memory;
        E gpu, expected;
    } cases[] = {
        {8, 16 * GiB, E::Capable, E::Capable},
        {8, 16 * GiB, E::Constrained, E::Constrained},
        {2, 64 * GiB, E::Capable, E::Constrained},
        {2, 0, E::Unknown, E::Constrained},
        {8, 8 * GiB, E::Capable, E::Capable},
        {8, 8 * GiB - 1, E::Capable, E::Constrained},
        {8, 0, E::Capable, E::Unknown},
        {8, 0, E::Constrained, E::Constrained},
        {8, 16 * GiB, E::Unknown, E::Unknown},
        {std::nullopt, 16 * GiB, E::Capable, E::Unknown},
        {0, 16 * GiB, E::Capable, E::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classify_hardware_evidence({c.cores, c.memory, c.gpu}), c.expected)
            << (c.cores ? *c.cores : 99) << " " << c.memory;
}

TEST(VisualEffectsProbe, CountsPhysicalCoresOncePerSiblingListAndReadsMemTotal) {
    TempDir dir;
    // Two cores with two threads each (SMT), plus folders that are not processors.
    const char* lists[] = {"0,2", "1,3", "0,2", "1,3"};
    for (int i = 0; i < 4; ++i) {
        fs::create_directories(dir.path / ("cpu" + std::to_string(i)) / "topology");
        write(dir.path / ("cpu" + std::to_string(i)) / "topology" / "core_cpus_list", lists[i]);
    }
    fs::create_directories(dir.path / "cpufreq");
    fs::create_directories(dir.path / "cpuidle");
    EXPECT_EQ(zq_platform::physical_cores(dir.path), 2u);
    // Older kernels only have thread_siblings_list.
    fs::create_directories(dir.path / "cpu4" / "topology");
    write(dir.path / "cpu4" / "topology" / "thread_siblings_list", "4");
    EXPECT_EQ(zq_platform::physical_cores(dir.path), 3u);
    EXPECT_EQ(zq_platform::physical_cores(dir.path / "missing"), std::nullopt);

    write(dir.path / "meminfo", "MemFree:  100 kB\nMemTotal:       16318712 kB\n");
    EXPECT_EQ(zq_platform::total_memory_bytes(dir.path / "meminfo"), 16318712ull * 1024);
    write(dir.path / "meminfo", "MemFree: 1 kB\n");
    EXPECT_EQ(zq_platform::total_memory_bytes(dir.path / "meminfo"), 0u);
    EXPECT_TRUE(zq_platform::is_software_renderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
    EXPECT_FALSE(zq_platform::is_software_renderer("Mesa Intel(R) UHD Graphics 620"));
}

// ---- preference file

TEST(VisualEffectsStorage, ReadsWhatItMayAndKeepsWhatItCannot) {
    LogCapture logs;
    TempDir dir;
    const auto file = dir.path / "visual-effects.json";
    EXPECT_TRUE(read_visual_effects_preferences(file).writable);  // none yet: first save creates
    EXPECT_FALSE(read_visual_effects_preferences(std::nullopt).writable);

    struct Case {
        std::string text;
        bool writable;
        const char* source;  // expected in the warning, or nullptr
    };
    std::string padded = R"({"mode":"smooth")";
    padded += std::string(4096 - padded.size() - 1, ' ') + "}";
    const Case cases[] = {
        {padded, true, nullptr},
        {padded + " ", false, "preferences too large"},
        {R"({"schemaVersion":2})", false, "unsupported preferences version"},
        {R"({"mode":"auto","mode":"smooth"})", false, "duplicate"},
        {R"({"mode":"fast"})", false, "mode"},
        {R"({"schemaVersion":4294967296})", false, "schemaVersion"},
        {R"({"mode":"auto"} x)", false, ""},
        {R"({"other":1,"nextAuto":"smooth","evidenceClass":"capable"})", true, nullptr},
    };
    for (const auto& c : cases) {
        logs.clear();
        write(file, c.text);
        auto loaded = read_visual_effects_preferences(file);
        EXPECT_EQ(loaded.writable, c.writable) << c.text.substr(0, 60);
        auto warnings = logs.matching(
            {"visual preferences unavailable; preserving file", "visual_effects_read"});
        if (c.source) {
            ASSERT_EQ(warnings.size(), 1u) << c.text.substr(0, 60);
            EXPECT_NE(warnings[0].find(c.source), std::string::npos) << warnings[0];
            EXPECT_EQ(read(file), c.text);  // kept
        } else {
            EXPECT_TRUE(warnings.empty());
        }
    }
    auto loaded = read_visual_effects_preferences(file);
    EXPECT_EQ(loaded.record.policy_version, 2u);  // missing: policy 2
    EXPECT_EQ(loaded.record.next_auto, AutoResult::Smooth);

    ASSERT_TRUE(write_visual_effects_preferences(file, true, loaded.record));
    EXPECT_EQ(
        read(file),
        R"({"schemaVersion":1,"policyVersion":2,"mode":"auto","nextAuto":"smooth","evidenceClass":"capable"})");
    EXPECT_FALSE(write_visual_effects_preferences(file, false, loaded.record));
}

TEST(VisualEffectsStorage, AFailedRenameLeavesTheOldFileAndNoTemporaryOne) {
    TempDir dir;
    const auto file = dir.path / "visual-effects.json";
    fs::create_directory(file);
    auto saved = write_visual_effects_preferences(file, true, StoredEffects{});
    EXPECT_FALSE(saved);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// ---- service and commands

class EffectsCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        auto context = std::make_shared<zq_webview::Context>();
        zq_webview::WindowDefinition main;
        main.label = "main";
        context->windows.push_back(main);
        zq_webview::WindowDefinition other = main;
        other.label = "quick-panel";
        context->windows.push_back(other);
        h_.app().set_context(context);
        ASSERT_TRUE(h_.app().create_window(main));
        ASSERT_TRUE(h_.app().create_window(other));
        pump_ = std::thread([this] {
            while (!stop_) h_.backend().wait_and_drain(5ms);
        });
    }
    void TearDown() override {
        stop_ = true;
        pump_.join();
    }
    void start(EvidenceClass evidence = EvidenceClass::Capable, std::string stored = {}) {
        if (!stored.empty()) write(dir_.path / "visual-effects.json", stored);
        VisualEffectsService::Sources sources;
        sources.probe = [this, evidence] {
            ++probes_;
            return evidence;
        };
        sources.now = [this] {
            return Clock::time_point(std::chrono::milliseconds(now_ms_.load()));
        };
        sources.data_dir = dir_.path;
        service_ = std::make_shared<VisualEffectsService>(pool_.get_executor(), sources);
        h_.app().manage(service_);
    }
    json::object call(const std::string& command, std::string args = "{}",
                      const std::string& window = "main") {
        auto reply = h_.call(command, testing::args(args), window);
        EXPECT_TRUE(reply.ok) << command << " " << json::serialize(reply.value);
        return reply.value.is_object() ? reply.value.as_object() : json::object{};
    }
    json::value raw(const std::string& command, std::string args = "{}",
                    const std::string& window = "main") {
        return h_.call(command, testing::args(args), window).value;
    }
    std::string session() {
        return std::string(call("get_visual_effects").at("sessionId").as_string());
    }
    static std::int64_t rev(const json::object& o) {
        return o.at("revision").to_number<std::int64_t>();
    }
    void allow(const std::string& window = "main") {
        call("report_visual_effects_environment",
             R"({"sessionId":")" + session() + R"(","systemMotion":"allow"})", window);
    }
    void advance(std::chrono::milliseconds d) { now_ms_ += d.count(); }

    TempDir dir_;
    testing::CommandHarness h_;
    boost::asio::thread_pool pool_{2};
    std::shared_ptr<VisualEffectsService> service_;
    std::atomic<int> probes_{0};
    std::atomic<std::int64_t> now_ms_{1'000'000};
    std::atomic<bool> stop_{false};
    std::thread pump_;
};

// Before the service is registered every command answers that, as a text, instead of reaching for
// a state that is not there.
TEST_F(EffectsCommands, WithoutTheServiceEveryCommandAnswersItsError) {
    for (const auto& [command, args] : std::vector<std::pair<std::string, std::string>>{
             {"get_visual_effects", "{}"},
             {"set_visual_effects_mode", R"({"mode":"smooth"})"},
             {"report_visual_effects_environment", R"({"sessionId":"s","systemMotion":"allow"})"},
             {"begin_visual_effects_sample", R"({"sessionId":"s"})"}}) {
        auto reply = raw(command, args);
        ASSERT_TRUE(reply.is_string()) << command << " " << json::serialize(reply);
        EXPECT_EQ(reply.as_string(),
                  "state VisualEffectsService is not registered (parameter "
                  "`service` of command `" +
                      command + "`)");
    }
}

TEST_F(EffectsCommands, TheSnapshotFoldsModeAndMotion) {
    start(EvidenceClass::Capable);
    auto first = call("get_visual_effects");
    EXPECT_EQ(first.at("systemMotion"), "unknown");
    EXPECT_EQ(first.at("reduceMotion"), true);
    EXPECT_EQ(first.at("lowEffects"), true);
    EXPECT_EQ(first.at("reason"), "system");
    EXPECT_EQ(first.at("persistence"), "saved");
    EXPECT_EQ(first.at("sessionId").as_string().size(), 36u);

    allow();
    auto s = call("get_visual_effects");
    EXPECT_EQ(s.at("lowEffects"), false);
    EXPECT_EQ(s.at("reason"), "hardware");
    call("set_visual_effects_mode", R"({"mode":"smooth"})");
    s = call("get_visual_effects");
    EXPECT_EQ(s.at("lowEffects"), true);
    EXPECT_EQ(s.at("reduceMotion"), true);
    EXPECT_EQ(s.at("reason"), "manual");
    call("set_visual_effects_mode", R"({"mode":"effects"})");
    call("report_visual_effects_environment",
         R"({"sessionId":")" + session() + R"(","systemMotion":"reduce"})", "quick-panel");
    s = call("get_visual_effects");
    EXPECT_EQ(s.at("systemMotion"), "reduce");
    EXPECT_EQ(s.at("lowEffects"), false);
    EXPECT_EQ(s.at("reason"), "system");

    // The reducing window goes away: one revision later motion is allowed again.
    const auto before = rev(s);
    auto done = boost::asio::co_spawn(
        pool_, forget_window_motion(h_.app(), service_, "quick-panel"), boost::asio::use_future);
    done.get();
    s = call("get_visual_effects");
    EXPECT_EQ(s.at("systemMotion"), "allow");
    EXPECT_EQ(rev(s), before + 1);
}

TEST_F(EffectsCommands, ModeChangesSaveAndRaiseTheRevision) {
    start();
    const auto r0 = rev(call("get_visual_effects"));
    auto changed = call("set_visual_effects_mode", R"({"mode":"effects"})");
    EXPECT_EQ(rev(changed), r0 + 2);
    auto same = call("set_visual_effects_mode", R"({"mode":"effects"})");
    EXPECT_EQ(rev(same), r0 + 3);
    EXPECT_EQ(
        read(dir_.path / "visual-effects.json"),
        R"({"schemaVersion":1,"policyVersion":2,"mode":"effects","nextAuto":null,"evidenceClass":"capable"})");
    auto bad = raw("set_visual_effects_mode", R"({"mode":"turbo"})");
    EXPECT_TRUE(bad.is_string());
    EXPECT_EQ(rev(call("get_visual_effects")), r0 + 3);

    // An old session's report changes nothing; a repeated one neither.
    auto old =
        call("report_visual_effects_environment",
             R"({"sessionId":"00000000-0000-4000-8000-000000000000","systemMotion":"allow"})");
    EXPECT_EQ(rev(old), r0 + 3);
    allow();
    allow();
    EXPECT_EQ(rev(call("get_visual_effects")), r0 + 4);
}

TEST_F(EffectsCommands, AnUnreadableFileMakesEverySaveSessionOnly) {
    LogCapture logs;
    start(EvidenceClass::Capable, R"({"schemaVersion":2})");
    EXPECT_EQ(call("get_visual_effects").at("persistence"), "session_only");
    auto s = call("set_visual_effects_mode", R"({"mode":"smooth"})");
    EXPECT_EQ(s.at("mode"), "smooth");
    EXPECT_EQ(s.at("persistence"), "session_only");
    EXPECT_EQ(read(dir_.path / "visual-effects.json"), R"({"schemaVersion":2})");
    EXPECT_EQ(logs.matching({"visual preferences apply for this session only",
                             "visual preferences are read-only"})
                  .size(),
              1u);
}

TEST(VisualEffectsStart, ALearnedChoiceOnlyHoldsOnTheSameHardwareAndPolicy) {
    struct Case {
        StoredEffects stored;
        EvidenceClass now;
        AutoResult expected;
        EffectsReason reason;
        bool next_kept;
    } cases[] = {
        {{1, 2, EffectsMode::Auto, AutoResult::Smooth, EvidenceClass::Capable},
         EvidenceClass::Capable,
         AutoResult::Smooth,
         EffectsReason::Runtime,
         true},
        {{1, 2, EffectsMode::Auto, AutoResult::Smooth, EvidenceClass::Capable},
         EvidenceClass::Constrained,
         AutoResult::Smooth,
         EffectsReason::Hardware,
         false},
        {{1, 1, EffectsMode::Auto, AutoResult::Smooth, EvidenceClass::Capable},
         EvidenceClass::Capable,
         AutoResult::Effects,
         EffectsReason::Hardware,
         false},
        {{}, EvidenceClass::Unknown, AutoResult::Smooth, EffectsReason::Unknown, false},
    };
    for (const auto& c : cases) {
        VisualEffectsState s;
        s.evidence_class = c.now;
        decide_start(s, c.stored);
        EXPECT_EQ(s.auto_for_session, c.expected);
        EXPECT_EQ(s.start_reason, c.reason);
        EXPECT_EQ(s.next_auto.has_value(), c.next_kept);
    }
}

TEST_F(EffectsCommands, TwoFirstCommandsShareOneProbe) {
    start();
    auto a = h_.call_async("main", "get_visual_effects");
    auto b = h_.call_async("main", "get_visual_effects");
    EXPECT_EQ(a.get().value.at("sessionId"), b.get().value.at("sessionId"));
    EXPECT_EQ(probes_.load(), 1);
}

TEST(VisualEffectsService, ALateProbeCountsAsUnknown) {
    LogCapture logs;
    boost::asio::thread_pool pool(2);
    std::promise<void> release;
    auto released = release.get_future().share();
    VisualEffectsService::Sources sources;
    sources.probe = [released] {
        released.wait();
        return EvidenceClass::Capable;
    };
    sources.probe_limit = 50ms;
    auto service = std::make_shared<VisualEffectsService>(pool.get_executor(), sources);
    auto state = boost::asio::co_spawn(
                     pool,
                     [service]() -> boost::asio::awaitable<VisualEffectsState> {
                         auto* s = co_await service->lock();
                         auto copy = *s;
                         service->unlock();
                         co_return copy;
                     },
                     boost::asio::use_future)
                     .get();
    release.set_value();
    EXPECT_EQ(state.evidence_class, EvidenceClass::Unknown);
    EXPECT_EQ(state.auto_for_session, AutoResult::Smooth);
    EXPECT_EQ(state.persistence, EffectsPersistence::SessionOnly);  // no data folder
    EXPECT_EQ(
        logs.matching({"using conservative visual effects", "visual_effects_probe_unavailable"})
            .size(),
        1u);
    pool.join();
}

// ---- sampling

std::string sample_json(const std::string& session, std::int64_t id, std::int64_t revision,
                        int frames, double duration, int long_frames, double longest) {
    return json::serialize(json::object{{"sample", json::object{{"sessionId", session},
                                                                {"sampleId", id},
                                                                {"revision", revision},
                                                                {"frames", frames},
                                                                {"durationMs", duration},
                                                                {"longFrames", long_frames},
                                                                {"longestMs", longest}}}});
}

TEST_F(EffectsCommands, PermitsAreRareAndBoundToTheirWindow) {
    start(EvidenceClass::Capable);
    allow();
    const auto sid = session();
    const auto ask = [&](const std::string& window = "main") {
        return raw("begin_visual_effects_sample", R"({"sessionId":")" + sid + R"("})", window);
    };
    advance(5s);
    EXPECT_TRUE(ask().is_null());  // too soon after start
    advance(5s);
    auto permit = ask();
    ASSERT_TRUE(permit.is_object());
    EXPECT_EQ(permit.at("sampleId").to_number<int>(), 1);
    advance(20s);
    EXPECT_TRUE(ask().is_null());  // 30 s apart
    advance(10s);
    EXPECT_TRUE(ask().is_object());
    h_.backend().find("main")->minimized = true;
    advance(30s);
    EXPECT_TRUE(ask().is_null());
    h_.backend().find("main")->minimized = false;
    for (int i = 3; i <= 10; ++i) {
        advance(30s);
        EXPECT_TRUE(ask().is_object()) << i;
    }
    advance(30s);
    EXPECT_TRUE(ask().is_null());  // the eleventh
}

TEST_F(EffectsCommands, ThreeJankySamplesInOneRevisionLearnSmooth) {
    start(EvidenceClass::Capable);
    allow();
    const auto sid = session();
    advance(10s);
    auto sample = [&](const std::string& window, int frames, double duration, int long_frames,
                      double longest, std::chrono::milliseconds delay = 100ms) {
        auto permit = raw("begin_visual_effects_sample", R"({"sessionId":")" + sid + R"("})");
        EXPECT_TRUE(permit.is_object());
        advance(delay);
        auto snap = call("report_visual_effects_sample",
                         sample_json(sid, permit.at("sampleId").to_number<std::int64_t>(),
                                     permit.at("revision").to_number<std::int64_t>(), frames,
                                     duration, long_frames, longest),
                         window);
        advance(30s);
        return snap;
    };
    // Not counted: another window, too late, implausible, not janky.
    sample("quick-panel", 30, 1000, 6, 120);
    sample("main", 30, 1000, 6, 120, 3500ms);
    sample("main", 29, 1000, 6, 120);
    sample("main", 40, 290, 6, 120);
    EXPECT_EQ(service_->initialized(), true);
    auto s = sample("main", 30, 1000, 6, 120);  // janky: 1
    s = sample("main", 30, 1000, 6, 120);       // 2
    EXPECT_TRUE(s.at("nextAuto").is_null());
    const auto before = rev(s);
    s = sample("main", 30, 1000, 6, 120);  // 3
    EXPECT_EQ(s.at("nextAuto"), "smooth");
    EXPECT_EQ(rev(s), before + 1);
    EXPECT_NE(read(dir_.path / "visual-effects.json").find(R"("nextAuto":"smooth")"),
              std::string::npos);
    EXPECT_TRUE(raw("begin_visual_effects_sample", R"({"sessionId":")" + sid + R"("})").is_null());
}

TEST_F(EffectsCommands, AChangeOfModeStartsTheJankCountAgain) {
    start(EvidenceClass::Capable);
    allow();
    const auto sid = session();
    advance(10s);
    auto janky_sample = [&] {
        auto permit = raw("begin_visual_effects_sample", R"({"sessionId":")" + sid + R"("})");
        EXPECT_TRUE(permit.is_object());
        auto snap =
            call("report_visual_effects_sample",
                 sample_json(sid, permit.at("sampleId").to_number<std::int64_t>(),
                             permit.at("revision").to_number<std::int64_t>(), 30, 1000, 6, 120));
        advance(30s);
        return snap;
    };
    janky_sample();
    janky_sample();
    call("set_visual_effects_mode", R"({"mode":"smooth"})");
    call("set_visual_effects_mode", R"({"mode":"auto"})");
    auto s = janky_sample();
    EXPECT_TRUE(s.at("nextAuto").is_null());
}

}  // namespace
}  // namespace zq_shell::visual_effects
