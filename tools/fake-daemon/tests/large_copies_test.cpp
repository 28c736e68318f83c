// Large copies into a long history neither hold the local daemon nor stay in its memory, and a
// cleared history takes little disk (the scenario is in large_copies_scenario.hpp; its figures are
// printed by bench-local-daemon-large-copies).

#include <gtest/gtest.h>

#include <cstdlib>

#include "large_copies_scenario.hpp"  // last: Xlib defines None and Bool

namespace fake_daemon::testing {
namespace {

TEST(LargeCopies, NeitherHoldTheDaemonNorStayInItsMemoryOrOnItsDisk) {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    zq_e2e::Xvfb x;
    ASSERT_TRUE(x.ok());
    std::string error;
    const auto figures = run_large_copies(x.display(), error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_EQ(figures.kept, 1000u);
    EXPECT_GT(figures.health_answers, 0u);
    EXPECT_LT(figures.health_worst_ms, 2000.0) << "/health was answered within 2 s throughout";
    EXPECT_TRUE(figures.repeat_kept_its_id) << "the repeat brings its entry back on top";
    EXPECT_EQ(figures.entries_after, 1001u) << "the repeat adds no entry";
    EXPECT_TRUE(figures.new_copy_intact) << "the new copy is kept as it was copied";
    EXPECT_LT(figures.memory.rss_mib * 1024 * 1024, 100e6)
        << "resident memory once both copies are recorded: " << figures.memory.rss_mib << " MiB";
    EXPECT_LT(figures.cleared_bytes, 10'000'000u)
        << "the store after Clear all (" << figures.store_bytes << " bytes before)";
}

}  // namespace
}  // namespace fake_daemon::testing
