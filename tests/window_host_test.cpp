#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/game_texts.h"
#include "host/window_host.h"
#include "host/window_keys.h"
#include "host/window_layout.h"
#include "host/help_overlay.h"
#include "machine/machine.h"
#include "pc/display.h"
#include "support/screen_capture.h"
#include "test_support.h"
#include "text/console_font.h"

namespace {

using host::Rect;
using host::Size;

TEST(WindowKeys, PressesGiveTheBiosCodes) {
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        uint16_t mod;
        std::optional<uint8_t> key;
    };
    const Case cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE, 0x0D},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, 0x0D},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x1B},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, 0x08},
        {SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x09},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, KMOD_NONE, 0x7F},
        {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, 0x01},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL | KMOD_SHIFT, 0x1A},
        {SDLK_q, SDL_SCANCODE_A, KMOD_LCTRL, 0x11},  // the layout's letter counts
        {SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, 0x00},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, 0x00},
        // Down and Right move a menu's mark as Space does, on the keypad too.
        {SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, 0x20},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_LSHIFT, 0x20},
        {SDLK_KP_2, SDL_SCANCODE_KP_2, KMOD_NONE, 0x20},
        {SDLK_KP_6, SDL_SCANCODE_KP_6, KMOD_NONE, 0x20},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NONE, 0x0D},
        {SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE, 0x00},
        {SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE, 0x00},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, KMOD_NONE, 0x00},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NONE, 0x00},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NONE, 0x7F},
        // Printable keys come through text input, modifiers give nothing.
        {SDLK_a, SDL_SCANCODE_A, KMOD_NONE, std::nullopt},
        {SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, std::nullopt},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE, std::nullopt},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM, std::nullopt},
        {SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL | KMOD_RALT, std::nullopt},  // AltGr on some systems
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::key_from_press(c.sym, c.scancode, c.mod), c.key) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
    EXPECT_TRUE(host::is_fullscreen_toggle(SDLK_RETURN, KMOD_LALT));
    EXPECT_FALSE(host::is_fullscreen_toggle(SDLK_RETURN, KMOD_NONE));
    using host::WindowCommand;
    EXPECT_EQ(host::window_command(SDLK_KP_ENTER, KMOD_RALT), WindowCommand::fullscreen);
    EXPECT_EQ(host::window_command(SDLK_F1, KMOD_NONE), WindowCommand::help);
    EXPECT_EQ(host::window_command(SDLK_F12, KMOD_NONE), WindowCommand::screenshot);
    EXPECT_EQ(host::window_command(SDLK_RETURN, KMOD_NONE), WindowCommand::none);
}

TEST(WindowKeys, TextGivesItsPrintableAsciiCharacters) {
    EXPECT_EQ(host::keys_from_text("A"), std::vector<uint8_t>{'A'});
    EXPECT_EQ(host::keys_from_text("x ~"), (std::vector<uint8_t>{'x', ' ', '~'}));
    EXPECT_EQ(host::keys_from_text("\xC3\xA9!"), std::vector<uint8_t>{'!'});  // an accented letter has no key
}

TEST(WindowLayout, WindowOpensAtThreeTimesTheCardHeightIn4To3) {
    Size cga = host::card_size(pc::MachineKind::cga), herc = host::card_size(pc::MachineKind::hercules);
    EXPECT_EQ(cga, (Size{320, 200}));
    EXPECT_EQ(herc, (Size{720, 348}));
    EXPECT_EQ(host::initial_window_size(cga, false, {}), (Size{800, 600}));
    EXPECT_EQ(host::initial_window_size(cga, true, {}), (Size{960, 720}));
    EXPECT_EQ(host::initial_window_size(herc, false, {}), (Size{1392, 1044}));
    EXPECT_EQ(host::initial_window_size(herc, true, {}), (Size{1440, 1080}));
    // A desktop too small for that gets the largest window that fits.
    EXPECT_EQ(host::initial_window_size(herc, false, {1280, 1024}), (Size{1280, 960}));
    EXPECT_EQ(host::initial_window_size(herc, true, {1280, 1024}), (Size{720, 540}));
}

TEST(WindowLayout, PictureKeeps4To3LetterboxedAndCentred) {
    Size cga{320, 200}, herc{720, 348};
    struct Case {
        Size output;
        Size card;
        bool integer;
        Rect rect;
    };
    const Case cases[] = {
        {{800, 600}, cga, false, {0, 0, 800, 600}},
        {{1000, 600}, cga, false, {100, 0, 800, 600}},   // pillarbox
        {{800, 700}, cga, false, {0, 50, 800, 600}},     // letterbox
        {{800, 600}, cga, true, {80, 60, 640, 480}},     // whole multiples of 320x240
        {{960, 720}, cga, true, {0, 0, 960, 720}},
        {{200, 150}, cga, true, {0, 0, 200, 150}},       // smaller than one multiple: fit
        {{1392, 1044}, herc, false, {0, 0, 1392, 1044}},
        {{1392, 1044}, herc, true, {336, 252, 720, 540}},
        {{1920, 1080}, herc, true, {240, 0, 1440, 1080}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::picture_rect(c.output, c.card, c.integer), c.rect)
            << c.output.w << "x" << c.output.h << (c.integer ? " integer" : "");
}

// The window itself, on SDL's display-less video driver.
class WindowHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        host::WindowOptions options;
        options.help_font = &text::console_font_bits;
        options.help_lines = app::help_page();
        options.saved_notice = app::notice_for_saved_file;
        options.unsaved_notice = app::notice_for_unsaved_file;
        options.screenshot_folder = shots.path() / "Hideout";
        options.write_png = [](int w, int h, const std::vector<uint8_t>& rgb, const std::filesystem::path& path) {
            return support::write_png(pc::Image{w, h, rgb}, path);
        };
        window = std::make_unique<host::WindowHost>(options);
        ASSERT_TRUE(window->open(pc::MachineKind::cga));
        machine = std::make_unique<Machine>(pc::MachineKind::cga, window.get());
        machine->pc.files().set_folder(shots.path());
    }
    // A picture on the card: mode 4 with a few lit bytes.
    void draw_something() {
        machine->pc.bios_set_video_mode(4);
        uint8_t* video = machine->pc.video(pc::Pc::colour_segment);
        for (int i = 0; i < 2000; i += 7) video[i] = 0xE4;
        machine->pc.touch_video();
    }
    // Polls as the game does until `done` holds; true when no poll found a key.
    template <class Done>
    bool poll_until(Done done) {
        for (int i = 0; i < 100000 && !done(); ++i)
            if (machine->pc.bios_key_waiting()) return false;
        return done();
    }
    std::vector<uint8_t> card_memory() {
        auto memory = pc::displayed_memory(machine->pc);
        return {memory.begin(), memory.end()};
    }
    static void push_press(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    static void push_text(const char* text) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    std::vector<uint8_t> drain() {
        std::vector<uint8_t> keys;
        while (machine->pc.bios_key_waiting()) keys.push_back(machine->pc.bios_read_key());
        return keys;
    }
    testing_support::ScratchFolder shots;
    std::unique_ptr<host::WindowHost> window;
    std::unique_ptr<Machine> machine;
};

TEST_F(WindowHostTest, EachPressGivesOneKeyInOrder) {
    push_press(SDLK_h, SDL_SCANCODE_H, KMOD_LSHIFT);
    push_text("H");
    push_press(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
    push_press(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
    push_text("c");  // a system that also sends text for Ctrl+C
    push_press(SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE);
    push_press(SDLK_SPACE, SDL_SCANCODE_SPACE, KMOD_NONE);
    push_text(" ");
    EXPECT_EQ(drain(), (std::vector<uint8_t>{'H', 0x0D, 0x03, ' ', ' '}));
}

TEST_F(WindowHostTest, KeysPressedWhileTheGameIsBusyBeyondFifteenAreDropped) {
    // Sixteen presses come in while the game draws; the BIOS keeps fifteen.
    const std::string typed = "abcdefghijklmnop";
    for (char c : typed) push_text(std::string(1, c).c_str());
    window->delay(machine->pc, 1);
    std::vector<uint8_t> kept(typed.begin(), typed.end() - 1);
    EXPECT_EQ(drain(), kept);
}

TEST_F(WindowHostTest, AltEnterSwitchesFullScreenWithoutAKey) {
    push_press(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_FALSE(machine->pc.bios_key_waiting());
    EXPECT_TRUE(window->fullscreen());
    push_press(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_FALSE(machine->pc.bios_key_waiting());
    EXPECT_FALSE(window->fullscreen());
}

TEST_F(WindowHostTest, DelayTakesRealTimeAndKeepsKeys) {
    push_text("q");
    auto start = std::chrono::steady_clock::now();
    window->delay(machine->pc, 2);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(ms.count(), 2 * pc::delay_unit_ms);
    EXPECT_EQ(drain(), std::vector<uint8_t>{'q'});
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheProgram) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    try {
        machine->pc.bios_key_waiting();
        FAIL() << "no exit";
    } catch (const pc::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    SDL_PushEvent(&e);
    EXPECT_THROW(window->delay(machine->pc, 1), pc::ProgramExit);
}

// PNG width and height from the IHDR chunk.
Size png_size(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes(24);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), 24)) return {};
    auto be32 = [&](size_t at) { return int(bytes[at]) << 24 | int(bytes[at + 1]) << 16 | int(bytes[at + 2]) << 8 | int(bytes[at + 3]); };
    return {be32(16), be32(20)};
}

TEST_F(WindowHostTest, HelpPageCoversThePictureButNeverCardMemory) {
    draw_something();
    EXPECT_FALSE(machine->pc.bios_key_waiting());
    auto before = card_memory();
    push_press(SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE);
    EXPECT_TRUE(poll_until([&] { return window->help_shown(); }));  // F1 is no key of the game
    EXPECT_EQ(card_memory(), before);
    // Any key closes the page and goes no further; the next one does.
    push_press(SDLK_x, SDL_SCANCODE_X, KMOD_NONE);
    push_text("x");
    EXPECT_TRUE(poll_until([&] { return !window->help_shown(); }));
    push_press(SDLK_q, SDL_SCANCODE_Q, KMOD_NONE);
    push_text("q");
    EXPECT_FALSE(poll_until([] { return false; }));  // a key comes
    EXPECT_EQ(machine->pc.bios_read_key(), 'q');
    EXPECT_EQ(card_memory(), before);
}

TEST(HelpPage, IsDrawnOverADimmedPictureWithinItsBounds) {
    for (Size card : {Size{320, 200}, Size{720, 348}}) {
        std::vector<uint8_t> rgb(static_cast<size_t>(card.w) * card.h * 3, 0xAA);
        host::draw_help(card.w, card.h, rgb, text::console_font_bits, app::help_page());
        // The page fills the colour card's 40 by 25 cells; on the wider
        // monochrome screen the picture shows around it, dimmed.
        EXPECT_EQ(rgb[0], card.w == 720 ? 0xAA / 4 : 0) << card.w;
        EXPECT_EQ(rgb[2], card.w == 720 ? 0xAA / 4 : 0x40) << card.w;
        EXPECT_EQ(std::count(rgb.begin(), rgb.end(), 0xAA), 0);
    }
    for (const auto& line : app::help_page()) EXPECT_LE(line.size(), 40u) << line;
    EXPECT_LE(app::help_page().size(), 25u);
    std::vector<uint8_t> small(3 * 10);
    host::draw_help(10, 1, small, text::console_font_bits, app::help_page());  // too small: no harm done
}

TEST_F(WindowHostTest, F12WritesTheCardPictureAndA4To3Copy) {
    draw_something();
    EXPECT_FALSE(machine->pc.bios_key_waiting());
    push_press(SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE);
    EXPECT_TRUE(poll_until([&] { return !window->last_screenshot().card.empty(); }));
    auto shot = window->last_screenshot();
    ASSERT_FALSE(shot.card.empty());
    EXPECT_EQ(shot.card.parent_path(), shots.path() / "Hideout");
    // A folder it had to make is the player's alone.
    EXPECT_EQ(std::filesystem::status(shots.path() / "Hideout").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    EXPECT_EQ(png_size(shot.card), (Size{320, 200}));
    EXPECT_EQ(png_size(shot.four_by_three), (Size{320, 240}));
    EXPECT_NE(window->title().find(shot.card.string()), std::string::npos) << window->title();
    // A second one within the same second gets names of its own.
    push_press(SDLK_F12, SDL_SCANCODE_F12, KMOD_NONE);
    EXPECT_TRUE(poll_until([&] { return window->last_screenshot().card != shot.card; }));
    EXPECT_TRUE(std::filesystem::exists(shot.card));
}

TEST(Screenshot, The4To3CopyRepeatsRowsEvenly) {
    std::vector<uint8_t> rgb(2 * 4 * 3);
    for (int y = 0; y < 4; ++y) rgb[static_cast<size_t>(y) * 6] = static_cast<uint8_t>(y);
    auto tall = host::stretched(2, 4, rgb, {2, 6});
    std::vector<uint8_t> rows;
    for (int y = 0; y < 6; ++y) rows.push_back(tall[static_cast<size_t>(y) * 6]);
    EXPECT_EQ(rows, (std::vector<uint8_t>{0, 0, 1, 2, 2, 3}));
}

TEST_F(WindowHostTest, TheTitleSaysWhenASaveOrTheScoresAreWritten) {
    EXPECT_EQ(window->title(), "Hideout");
    auto& files = machine->pc.files();
    auto handle = files.create_temporary("g2");
    ASSERT_TRUE(handle);
    std::vector<uint8_t> bytes(484, 1);
    files.write(*handle, bytes);
    ASSERT_TRUE(files.commit(*handle, "g2"));
    EXPECT_EQ(window->title(), "Hideout - Saved to slot 2");
    EXPECT_EQ(app::notice_for_saved_file("hs"), "High scores saved");
    EXPECT_EQ(app::notice_for_saved_file("g0"), "");

    // A store that fails says so, and why; the old file stays.
    std::filesystem::create_directory(shots.path() / "g1");
    handle = files.create_temporary("g1");
    ASSERT_TRUE(handle);
    files.write(*handle, bytes);
    EXPECT_FALSE(files.commit(*handle, "g1"));
    EXPECT_EQ(window->title(), "Hideout - Could not save slot 1: a folder is in its place");
    EXPECT_EQ(app::notice_for_unsaved_file("hs", "disk full"), "Could not save the high scores: disk full");
}

TEST_F(WindowHostTest, AWaitingGameSleepsAndGetsItsPollsBack) {
    draw_something();
    // The game drew since its last poll: this poll does not sleep.
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(machine->pc.bios_key_waiting());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));  // the idle sleep lasts seconds
    // Waiting for a key, it sleeps until the key; the polls it would have
    // made meanwhile (one a millisecond) come back before the key does.
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        push_text("k");
    });
    unsigned empty = 0;
    while (!machine->pc.bios_key_waiting()) ++empty;
    typist.join();
    EXPECT_GE(empty, 60u);
    EXPECT_LE(empty, 5000u);  // not a busy loop
    EXPECT_EQ(machine->pc.bios_read_key(), 'k');
}

TEST_F(WindowHostTest, AChangedPictureIsShownWithinAFrame) {
    std::this_thread::sleep_for(std::chrono::milliseconds(host::WindowHost::frame_ms + 2));
    uint64_t frames = window->frames_drawn();
    draw_something();
    EXPECT_FALSE(machine->pc.bios_key_waiting());
    EXPECT_EQ(window->frames_drawn(), frames + 1);  // at once: the last frame is old
    // A second change right after waits for the frame to pass, and for
    // nothing else: no event comes, yet the poll wakes for the frame. (The
    // bound is loose for a loaded machine; the window's other waits last
    // seconds.)
    machine->pc.touch_video();
    auto start = std::chrono::steady_clock::now();
    while (window->frames_drawn() == frames + 1) EXPECT_FALSE(machine->pc.bios_key_waiting());
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(500));
}

}  // namespace
