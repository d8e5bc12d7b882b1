#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/display_geometry.h"
#include "host/window_host.h"
#include "host/window_keys.h"
#include "host/window_layout.h"
#include "machine/machine.h"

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
        ASSERT_TRUE(window.open(pc::MachineKind::cga));
        machine = std::make_unique<Machine>(pc::MachineKind::cga, &window);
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
        while (window.key_waiting(machine->pc)) keys.push_back(window.read_key(machine->pc));
        return keys;
    }
    host::WindowHost window{host::WindowOptions{}};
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
    EXPECT_EQ(drain(), (std::vector<uint8_t>{'H', 0x0D, 0x03, 0x00, ' '}));
}

TEST_F(WindowHostTest, AltEnterSwitchesFullScreenWithoutAKey) {
    push_press(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_FALSE(window.key_waiting(machine->pc));
    EXPECT_TRUE(window.fullscreen());
    push_press(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);
    EXPECT_FALSE(window.key_waiting(machine->pc));
    EXPECT_FALSE(window.fullscreen());
}

TEST_F(WindowHostTest, DelayTakesRealTimeAndKeepsKeys) {
    push_text("q");
    auto start = std::chrono::steady_clock::now();
    window.delay(machine->pc, 2);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(ms.count(), 2 * host::WindowHost::delay_unit_ms);
    EXPECT_EQ(drain(), std::vector<uint8_t>{'q'});
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheProgram) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    try {
        window.key_waiting(machine->pc);
        FAIL() << "no exit";
    } catch (const pc::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    SDL_PushEvent(&e);
    EXPECT_THROW(window.delay(machine->pc, 1), pc::ProgramExit);
}

}  // namespace
