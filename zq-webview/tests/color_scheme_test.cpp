#include "color_scheme.hpp"

#include <gtest/gtest.h>

// The portal's color-scheme: 0 no preference, 1 prefer dark, 2 prefer light. Only "no preference"
// (or a value from a newer portal) leaves GTK's own choice standing.
TEST(PortalColorScheme, DarkAndLightOverrideGtkAndNoPreferenceKeepsIt) {
    struct Case {
        unsigned scheme;
        bool own;
        bool dark;
    } cases[] = {
        {0, false, false}, {0, true, true},   // no preference
        {1, false, true},  {1, true, true},   // prefer dark
        {2, false, false}, {2, true, false},  // prefer light, also over GTK's dark setting
        {7, false, false}, {7, true, true},   // unknown
    };
    for (const auto& c : cases)
        EXPECT_EQ(zq_webview::prefer_dark_for(c.scheme, c.own), c.dark)
            << "scheme " << c.scheme << ", GTK's own " << c.own;
}
