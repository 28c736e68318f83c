#include "zq_testing/temp_folder.hpp"

#include <gtest/gtest.h>

#include <utility>

#include "zq_testing/files.hpp"

namespace zq_testing {
namespace {

namespace fs = std::filesystem;

TEST(TempFolder, IsFreshNamedByItsPrefixAndGoesWithEverythingInIt) {
    fs::path kept;
    {
        TempFolder a("zq-testing-self");
        TempFolder b("zq-testing-self");
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(fs::is_directory(a.path()));
        EXPECT_TRUE(fs::is_empty(a.path()));
        EXPECT_EQ(a.path().filename().string().rfind("zq-testing-self-", 0), 0u);
        write_text(a / "deep" / "er" / "file.txt", "x");
        kept = a.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempFolder, MovingHandsOverTheFolderOnce) {
    TempFolder first("zq-testing-move");
    const fs::path path = first.path();
    TempFolder second(std::move(first));
    EXPECT_EQ(second.path(), path);
    {
        TempFolder third("zq-testing-move");
        const fs::path replaced = third.path();
        third = std::move(second);
        EXPECT_FALSE(fs::exists(replaced)) << "the folder a move replaces is removed";
        EXPECT_TRUE(fs::exists(path));
    }
    EXPECT_FALSE(fs::exists(path));
}

TEST(Files, WriteReplacesTheBytesAndReadGivesThemBackUnchanged) {
    TempFolder tmp;
    const std::string binary("a\0b\r\n\xff", 6);
    write_text(tmp / "f", "a much longer first content");
    write_text(tmp / "f", binary);
    EXPECT_EQ(read_text(tmp / "f"), binary);
    EXPECT_EQ(read_text(tmp / "missing"), "");
}

}  // namespace
}  // namespace zq_testing
