#include "zq_desktop/quick_panel/keystrokes.hpp"

#include <gtest/gtest.h>

#include <zq_platform/foreground_fake.hpp>
#include <zq_platform/input_fake.hpp>
#include <zq_platform/selection_fake.hpp>

namespace zq_desktop::quick_panel {
namespace {

using namespace std::chrono_literals;
using zq_platform::KeyDirection;
using zq_platform::VirtualKey;

struct KeystrokeFixture : ::testing::Test {
    zq_platform::FakeWindowFocus windows;
    zq_platform::FakeKeySynthesizer keys;
    zq_platform::FakeTextSelections selections;
    ForegroundTracker tracker;
    std::chrono::steady_clock::time_point now{};
    std::chrono::milliseconds slept{0};
    int hidden = 0;
    int shown = 0;
    KeystrokeEnvironment env{windows,
                             keys,
                             selections,
                             tracker,
                             [this] { ++hidden; },
                             [this] { ++shown; },
                             [this](std::chrono::milliseconds d) {
                                 slept += d;
                                 now += d;
                             },
                             [this] { return now; }};

    KeystrokeFixture() {
        windows.open(1);
        windows.open(2);
        windows.bring_to_front(2);
        tracker.capture(windows, 1);
        windows.bring_to_front(1);
    }
};

TEST_F(KeystrokeFixture, PasteSendsCtrlVIntoThePreviousApp) {
    ASSERT_TRUE(send_paste_keystrokes(env));
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(windows.front(), 2u);
    ASSERT_EQ(keys.key_batches().size(), 1u);
    EXPECT_EQ(keys.key_batches()[0], paste_key_events(false));
    EXPECT_EQ(keys.key_batches()[0].size(), 4u);
    EXPECT_EQ(slept, 40ms);
}

TEST_F(KeystrokeFixture, AltReleasedInTimeGivesPlainCtrlV) {
    int asked = 0;
    keys.set_key_state([&](VirtualKey k) { return k == VirtualKey::Menu && ++asked < 5; });
    ASSERT_TRUE(send_paste_keystrokes(env));
    EXPECT_EQ(keys.key_batches()[0].size(), 4u);
}

TEST_F(KeystrokeFixture, AltStillHeldGetsFramed) {
    keys.set_key_state([](VirtualKey k) { return k == VirtualKey::Menu; });
    ASSERT_TRUE(send_paste_keystrokes(env));
    const auto events = keys.key_batches()[0];
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events.front(), (zq_platform::VirtualKeyEvent{KeyDirection::Up, VirtualKey::Menu}));
    EXPECT_EQ(events.back(), (zq_platform::VirtualKeyEvent{KeyDirection::Down, VirtualKey::Menu}));
    EXPECT_GE(slept, 40ms + 120ms);
    EXPECT_LE(slept, 40ms + 130ms);
}

// Terminals read Ctrl+V as a literal ^V; the common ones get their own paste chord, matched by
// their window class in any letter case, and everything else keeps Ctrl+V.
TEST_F(KeystrokeFixture, TerminalsGetCtrlShiftVAndOtherWindowsCtrlV) {
    using E = zq_platform::VirtualKeyEvent;
    constexpr auto Down = KeyDirection::Down;
    constexpr auto Up = KeyDirection::Up;
    const std::vector<E> ctrl_v{{Down, VirtualKey::Control},
                                {Down, VirtualKey::V},
                                {Up, VirtualKey::V},
                                {Up, VirtualKey::Control}};
    const std::vector<E> ctrl_shift_v{{Down, VirtualKey::Control}, {Down, VirtualKey::Shift},
                                      {Down, VirtualKey::V},       {Up, VirtualKey::V},
                                      {Up, VirtualKey::Shift},     {Up, VirtualKey::Control}};
    const std::vector<E> shift_insert{{Down, VirtualKey::Shift},
                                      {Down, VirtualKey::Insert},
                                      {Up, VirtualKey::Insert},
                                      {Up, VirtualKey::Shift}};
    selections.set_clipboard(std::optional<std::string>("entry"));
    struct Case {
        zq_platform::WindowClass window;
        const std::vector<E>& keys;
    } cases[] = {
        {{"sakura", "Sakura"}, ctrl_shift_v},
        {{"gnome-terminal-server", "Gnome-terminal"}, ctrl_shift_v},
        {{"xfce4-terminal", "Xfce4-terminal"}, ctrl_shift_v},
        {{"konsole", "konsole"}, ctrl_shift_v},
        {{"Alacritty", "Alacritty"}, ctrl_shift_v},
        {{"kitty", "kitty"}, ctrl_shift_v},
        {{"st", "st-256color"}, ctrl_shift_v},
        // No clipboard paste chord by default: Shift+Insert pastes the primary selection.
        {{"xterm", "XTerm"}, shift_insert},
        {{"xterm", "UXTerm"}, shift_insert},
        {{"koi8rxterm", "KOI8RXTerm"}, shift_insert},
        {{"urxvt", "URxvt"}, shift_insert},
        {{"work", "XTerm"}, shift_insert},  // xterm -name work
        {{"xterm", "Notxterm"}, ctrl_v},    // the class decides, not the instance name
        {{"gedit", "Gedit"}, ctrl_v},
        {{"terminal-notes", "Terminal-notes"}, ctrl_v},  // a name is matched whole
        {{}, ctrl_v},
    };
    for (const auto& c : cases) {
        windows.set_class(2, c.window);
        tracker.capture(windows, 1);
        windows.bring_to_front(1);
        ASSERT_TRUE(send_paste_keystrokes(env)) << c.window.name;
        const auto batches = keys.key_batches();
        ASSERT_FALSE(batches.empty());
        EXPECT_EQ(batches.back(), c.keys) << c.window.instance << " " << c.window.name;
    }
}

TEST(PasteKeyEventsTest, AHeldAltFramesTheTerminalChordToo) {
    using E = zq_platform::VirtualKeyEvent;
    constexpr auto Down = KeyDirection::Down;
    constexpr auto Up = KeyDirection::Up;
    EXPECT_EQ(paste_key_events(true, PasteChord::CtrlShiftV),
              (std::vector<E>{{Up, VirtualKey::Menu},
                              {Down, VirtualKey::Control},
                              {Down, VirtualKey::Shift},
                              {Down, VirtualKey::V},
                              {Up, VirtualKey::V},
                              {Up, VirtualKey::Shift},
                              {Up, VirtualKey::Control},
                              {Down, VirtualKey::Menu}}));
}

TEST(PasteKeyEventsTest, AHeldAltFramesShiftInsert) {
    using E = zq_platform::VirtualKeyEvent;
    constexpr auto Down = KeyDirection::Down;
    constexpr auto Up = KeyDirection::Up;
    EXPECT_EQ(paste_key_events(true, PasteChord::ShiftInsert),
              (std::vector<E>{{Up, VirtualKey::Menu},
                              {Down, VirtualKey::Shift},
                              {Down, VirtualKey::Insert},
                              {Up, VirtualKey::Insert},
                              {Up, VirtualKey::Shift},
                              {Down, VirtualKey::Menu}}));
}

// xterm and rxvt-unicode paste the primary selection: it gets the clipboard's text exactly, line
// breaks included, before the keys go out.
TEST_F(KeystrokeFixture, ShiftInsertTerminalsGetTheClipboardTextAsThePrimarySelection) {
    windows.set_class(2, {"xterm", "XTerm"});
    selections.set_clipboard(std::optional<std::string>("echo one\necho two\n"));
    keys.set_key_state([](VirtualKey k) { return k == VirtualKey::Menu; });
    ASSERT_TRUE(send_paste_keystrokes(env));
    EXPECT_EQ(selections.primary_offers(), std::vector<std::string>{"echo one\necho two\n"});
    ASSERT_EQ(keys.key_batches().size(), 1u);
    EXPECT_EQ(keys.key_batches()[0], paste_key_events(true, PasteChord::ShiftInsert));
    EXPECT_TRUE(keys.unicode_batches().empty());  // never typed
}

// With no text to hand over, or no primary selection to hand it over in, no key goes out: a
// Shift+Insert then would paste whatever was selected before.
TEST_F(KeystrokeFixture, ShiftInsertTerminalsGetNoKeyWithoutTextOrSelection) {
    using Answer = zq::Result<std::optional<std::string>, std::string>;
    struct Case {
        Answer clipboard;
        zq::Status<std::string> offer;
        std::string error;
    } cases[] = {
        {std::optional<std::string>{}, zq::ok(), std::string(kNoTextToPaste)},  // an image
        {std::optional<std::string>(""), zq::ok(), std::string(kNoTextToPaste)},
        {zq::fail(std::string("The clipboard's owner did not answer in time")), zq::ok(),
         "The clipboard's owner did not answer in time"},
        {std::optional<std::string>("text"),
         zq::fail(std::string("The primary selection could not be taken")),
         "The primary selection could not be taken"},
    };
    windows.set_class(2, {"urxvt", "URxvt"});
    for (const auto& c : cases) {
        selections.set_clipboard(c.clipboard);
        selections.set_primary_answer(c.offer);
        tracker.capture(windows, 1);
        windows.bring_to_front(1);
        auto status = send_paste_keystrokes(env);
        ASSERT_FALSE(status) << c.error;
        EXPECT_EQ(status.error(), c.error);
    }
    EXPECT_TRUE(keys.key_batches().empty());
    EXPECT_TRUE(keys.unicode_batches().empty());
    EXPECT_TRUE(selections.primary_offers().empty());
    EXPECT_EQ(shown, 0);
}

TEST_F(KeystrokeFixture, PasteWithoutCaptureSendsNothing) {
    ASSERT_TRUE(send_paste_keystrokes(env));
    auto second = send_paste_keystrokes(env);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "No previous foreground window captured");
    EXPECT_EQ(keys.key_batches().size(), 1u);
    EXPECT_EQ(shown, 0);  // a failed paste never brings the panel back
}

TEST_F(KeystrokeFixture, PasteReportsShortDelivery) {
    keys.limit_delivery(3);
    auto status = send_paste_keystrokes(env);
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "SendInput sent 3 events, expected 4");
}

TEST_F(KeystrokeFixture, TypingCountsUtf16Units) {
    ASSERT_TRUE(type_text_into_previous_app(env, {"/tmp/abc", "/tmp/defgh"}));
    ASSERT_EQ(keys.unicode_batches().size(), 1u);
    EXPECT_EQ(keys.unicode_batches()[0].size(), 38u);
    EXPECT_EQ(keys.unicode_batches()[0][16],
              (zq_platform::UnicodeKeyEvent{KeyDirection::Down, u'\n'}));
    EXPECT_EQ(windows.front(), 2u);
}

TEST(UnicodeEventsTest, OutsideTheBmpGivesFourEvents) {
    auto events = unicode_key_events(utf8_to_utf16("a\xF0\x9F\x98\x80"));
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[2].unit, 0xD83D);
    EXPECT_EQ(events[4].unit, 0xDE00);
    EXPECT_EQ(utf8_to_utf16("\xC3\xA9\xFF"), std::u16string(u"\u00E9\uFFFD"));
}

TEST_F(KeystrokeFixture, TypingRefusesBadPathListsWithoutHiding) {
    const std::vector<std::vector<std::string>> bad = {
        {}, {"/a", ""}, {"/a\nrm -rf ~"}, {"/a\tb"}, {std::string("/a\0b", 4)}};
    for (const auto& paths : bad) {
        auto status = type_text_into_previous_app(env, paths);
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error(), kNoValidFilePaths);
    }
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(shown, 0);
}

TEST_F(KeystrokeFixture, TypingFailureBringsThePanelBack) {
    windows.close(2);
    auto gone = type_text_into_previous_app(env, {"/x"});
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error(), "Stored previous app window handle is no longer valid");
    EXPECT_EQ(shown, 1);

    windows.open(2);
    windows.bring_to_front(2);
    tracker.capture(windows, 1);
    keys.limit_delivery(1);
    auto short_send = type_text_into_previous_app(env, {"/x"});
    ASSERT_FALSE(short_send);
    EXPECT_EQ(short_send.error(), "SendInput sent 1 text events, expected 4");
    EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace zq_desktop::quick_panel
