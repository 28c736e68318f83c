#include <gtest/gtest.h>

#include <fstream>
#include <zq_testing/temp_folder.hpp>
#include <zq_webview/gtk.hpp>

// GPU rendering counts as present only with a render node; a display card alone (KMS without a
// render driver) or no DRI folder at all means GL runs on the CPU.
TEST(GpuRenderNode, OnlyARenderNodeCounts) {
    zq_testing::TempFolder dri("zq-dri");
    EXPECT_FALSE(zq_webview::has_gpu_render_node(dri / "missing"));
    EXPECT_FALSE(zq_webview::has_gpu_render_node(dri.path()));
    std::ofstream(dri / "card0").put('\n');
    EXPECT_FALSE(zq_webview::has_gpu_render_node(dri.path()));
    std::ofstream(dri / "renderD128").put('\n');
    EXPECT_TRUE(zq_webview::has_gpu_render_node(dri.path()));
}
