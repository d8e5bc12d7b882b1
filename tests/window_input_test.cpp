// The window played without a keyboard: a game controller (SDL's virtual
// one, plugged in while the window is open), a mouse, and the narrator's keys;
// and the notices that lie over the picture for a moment.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "host/window_host.h"
#include "host/window_keys.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/console_font.h"

namespace {

TEST(WindowKeys, ControllerButtonsAndClicksGiveTheGamesKeys) {
    using host::WindowCommand;
    struct Case {
        SDL_GameControllerButton button;
        std::optional<uint8_t> key;
        WindowCommand command;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, ' ', WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, ' ', WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 'A', WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x08, WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_A, 0x0D, WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_B, 0x1B, WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_X, '1', WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_Y, 'Y', WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 'N', WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 'S', WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 'R', WindowCommand::none},
        {SDL_CONTROLLER_BUTTON_START, std::nullopt, WindowCommand::help},
        {SDL_CONTROLLER_BUTTON_BACK, std::nullopt, WindowCommand::read_screen},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, std::nullopt, WindowCommand::stop_speech},
        {SDL_CONTROLLER_BUTTON_GUIDE, std::nullopt, WindowCommand::none},
    };
    for (const auto& c : cases) {
        host::PadPress press = host::pad_button(c.button);
        EXPECT_EQ(press.key, c.key) << SDL_GameControllerGetStringForButton(c.button);
        EXPECT_EQ(press.command, c.command) << SDL_GameControllerGetStringForButton(c.button);
    }
    EXPECT_EQ(host::key_from_click(SDL_BUTTON_LEFT), uint8_t{0x0D});
    EXPECT_EQ(host::key_from_click(SDL_BUTTON_RIGHT), uint8_t{' '});
    EXPECT_EQ(host::key_from_click(SDL_BUTTON_MIDDLE), uint8_t{'A'});
    EXPECT_EQ(host::key_from_click(SDL_BUTTON_X1), uint8_t{0x1B});
    EXPECT_EQ(host::key_from_click(SDL_BUTTON_X2), std::nullopt);
    EXPECT_EQ(host::window_command(SDLK_F2, KMOD_NONE), WindowCommand::read_screen);
    EXPECT_EQ(host::window_command(SDLK_F3, KMOD_NONE), WindowCommand::stop_speech);
}

// The window on SDL's display-less video driver.
class WindowInput : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        // A window of the display-less driver never has the focus, and SDL
        // gives controllers' events only to the focused window unless told.
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        host::WindowOptions options;
        options.help_font = &text::console_font_bits;
        options.read_screen = [this] { ++reads; };
        options.stop_speech = [this] { ++stops; };
        options.point_at = [this](unsigned row, unsigned column) { pointed.push_back({row, column}); };
        window = std::make_unique<host::WindowHost>(options);
        ASSERT_TRUE(window->open(pc::MachineKind::cga));
        machine = std::make_unique<Machine>(pc::MachineKind::cga, window.get());
    }
    void TearDown() override {
        if (pad_index >= 0) SDL_JoystickDetachVirtual(pad_index);
    }
    // The keys the game would read now, polling as it does a while; the
    // game keeps drawing, as the title does, so no poll sleeps. However
    // long the test is kept from running, it polls on until SDL's queue is
    // empty and every key is read, so that no event pushed before is missed.
    std::vector<uint8_t> keys_for(std::chrono::milliseconds time) {
        std::vector<uint8_t> keys;
        auto until = std::chrono::steady_clock::now() + time;
        auto more = [&] {
            return std::chrono::steady_clock::now() < until ||
                   SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0 ||
                   !machine->pc.keyboard().buffer().empty();
        };
        while (more()) {
            machine->pc.touch_video();
            if (machine->pc.bios_key_waiting()) keys.push_back(machine->pc.bios_read_key());
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return keys;
    }
    // Presses a button of the virtual controller and lets it go, each once
    // the window has taken the one before in: the keys the press gave.
    std::vector<uint8_t> press(SDL_Joystick* joystick, SDL_GameControllerButton button) {
        std::vector<uint8_t> keys;
        for (Uint8 state : {Uint8{1}, Uint8{0}}) {
            SDL_JoystickSetVirtualButton(joystick, button, state);
            EXPECT_TRUE(poll_until([&] { return SDL_JoystickGetButton(joystick, button) == state; }))
                << SDL_GameControllerGetStringForButton(button);
            for (uint8_t k : keys_for(std::chrono::milliseconds(10))) keys.push_back(k);
        }
        return keys;
    }
    // Polls until `done` holds, at most ten seconds (a loaded machine is slow).
    template <class Done>
    bool poll_until(Done done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            machine->pc.touch_video();
            (void)machine->pc.bios_key_waiting();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
    // Plugs in a virtual controller with every standard button.
    SDL_Joystick* plug_in_controller() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        pad_index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(pad_index, 0) << SDL_GetError();
        SDL_Joystick* joystick = SDL_JoystickOpen(pad_index);
        EXPECT_NE(joystick, nullptr) << SDL_GetError();
        return joystick;
    }

    std::unique_ptr<host::WindowHost> window;
    std::unique_ptr<Machine> machine;
    int pad_index = -1;
    int reads = 0, stops = 0;
    std::vector<std::pair<unsigned, unsigned>> pointed;
    // The window point at the middle of the console's cell.
    std::pair<int, int> point_of(unsigned row, unsigned column) const {
        host::Rect r = window->picture_place();
        return {r.x + static_cast<int>((column * 8 + 4) * static_cast<unsigned>(r.w) / 320),
                r.y + static_cast<int>((row * 8 + 4) * static_cast<unsigned>(r.h) / 200)};
    }
};

TEST_F(WindowInput, AControllerPluggedInDuringTheGameGivesKeys) {
    EXPECT_EQ(window->controllers(), 0u);
    SDL_Joystick* joystick = plug_in_controller();
    ASSERT_TRUE(poll_until([&] { return window->controllers() == 1; }));
    std::vector<uint8_t> keys;
    for (auto button : {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_A,
                        SDL_CONTROLLER_BUTTON_B}) {
        for (uint8_t k : press(joystick, button)) keys.push_back(k);
    }
    EXPECT_EQ(keys, (std::vector<uint8_t>{'1', ' ', 0x0D, 0x1B}));
    // A name: up types A and turns it on, down turns it back, right lets it
    // stand; after that down is Space again.
    keys.clear();
    for (auto button : {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_UP,
                        SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                        SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
                        SDL_CONTROLLER_BUTTON_DPAD_DOWN}) {
        for (uint8_t k : press(joystick, button)) keys.push_back(k);
    }
    EXPECT_EQ(keys, (std::vector<uint8_t>{'A', 0x08, 'B', 0x08, 'C', 0x08, 'B', 'A', ' '}));
    // Start opens the help page; Back reads the screen; neither is a key.
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    EXPECT_TRUE(poll_until([&] { return window->help_shown(); }));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);  // any button closes it
    EXPECT_TRUE(poll_until([&] { return !window->help_shown(); }));
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_BACK, 1);
    EXPECT_TRUE(poll_until([&] { return reads == 1; }));
    EXPECT_TRUE(keys_for(std::chrono::milliseconds(30)).empty());
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(pad_index);
    pad_index = -1;
    EXPECT_TRUE(poll_until([&] { return window->controllers() == 0; })) << "unplugged";
}

TEST_F(WindowInput, AMouseAloneChoosesAndMovesTheMark) {
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_RIGHT;
    push(click);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    push(wheel);
    click.button.button = SDL_BUTTON_LEFT;
    push(click);
    click.button.button = SDL_BUTTON_MIDDLE;
    push(click);
    click.button.button = SDL_BUTTON_X1;
    push(click);
    click.button.button = SDL_BUTTON_X2;
    push(click);
    EXPECT_EQ(keys_for(std::chrono::milliseconds(100)), (std::vector<uint8_t>{' ', ' ', 0x0D, 'A', 0x1B}));
}

// A name of any letters with a mouse alone: the wheel turns the letter a
// middle click typed, until another button (or key) is given.
TEST_F(WindowInput, AMouseAloneSpellsANameWithTheMiddleButtonAndTheWheel) {
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto button = [&](uint8_t which) {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = which;
        push(e);
    };
    auto wheel = [&](int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = y;
        push(e);
    };
    button(SDL_BUTTON_MIDDLE);
    wheel(-1);  // towards the player: B
    wheel(-1);  // C
    button(SDL_BUTTON_MIDDLE);
    wheel(1);  // away: round to Z
    button(SDL_BUTTON_RIGHT);  // a space ends the turning
    wheel(-1);
    EXPECT_EQ(keys_for(std::chrono::milliseconds(100)),
              (std::vector<uint8_t>{'A', 0x08, 'B', 0x08, 'C', 'A', 0x08, 'Z', ' ', ' '}));
}

// A click on an item that is not marked chooses that item: the window gives
// Space until the game has moved the mark onto it, then Enter; pointing at a
// cell tells the narrator where the pointer is.
TEST_F(WindowInput, AClickOnAnItemWalksTheMarkThereAndChoosesIt) {
    machine->pc.bios_set_video_mode(4);
    const std::pair<uint8_t, uint8_t> places[] = {{21, 0}, {21, 20}, {22, 0}, {22, 20}};
    const char* names[] = {"Explore the city", "Sydney", "Honolulu", "Buenos Aires"};
    unsigned mark = 0;
    for (unsigned i = 0; i < 4; ++i) {
        text::set_cursor(*machine, places[i].first, places[i].second);
        text::print_string(*machine, (std::string(i == mark ? ">" : " ") + names[i]).c_str());
    }
    auto [x, y] = point_of(22, 24);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = x;
    motion.motion.y = y;
    SDL_PushEvent(&motion);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.x = x;
    click.button.y = y;
    SDL_PushEvent(&click);
    // The game's menu: Space moves the mark to the next item, Enter ends.
    std::vector<uint8_t> keys;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until && (keys.empty() || keys.back() != 0x0D)) {
        if (!machine->pc.bios_key_waiting()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        keys.push_back(machine->pc.bios_read_key());
        if (keys.back() != ' ') continue;
        text::set_cursor(*machine, places[mark].first, places[mark].second);
        text::put_char(*machine, ' ');
        mark = (mark + 1) % 4;
        text::set_cursor(*machine, places[mark].first, places[mark].second);
        text::put_char(*machine, '>');
    }
    EXPECT_EQ(keys, (std::vector<uint8_t>{' ', ' ', ' ', 0x0D}));
    EXPECT_EQ(names[mark], std::string("Buenos Aires"));
    EXPECT_EQ(pointed, (std::vector<std::pair<unsigned, unsigned>>{{22, 24}}));
    // On the marked item, or where there is no item, a click is Enter.
    click.button.x = point_of(20, 5).first;
    click.button.y = point_of(20, 5).second;
    SDL_PushEvent(&click);
    EXPECT_EQ(keys_for(std::chrono::milliseconds(100)), (std::vector<uint8_t>{0x0D}));
}

TEST_F(WindowInput, F2ReadsTheScreenAndF3StopsTheSpeechWithoutAKey) {
    for (SDL_Keycode sym : {SDLK_F2, SDLK_F3}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sym == SDLK_F2 ? SDL_SCANCODE_F2 : SDL_SCANCODE_F3;
        SDL_PushEvent(&e);
    }
    EXPECT_TRUE(keys_for(std::chrono::milliseconds(60)).empty());
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(stops, 1);
}

TEST_F(WindowInput, ASaveNoticeLiesOverThePictureForTwoSecondsAndNeverInCardMemory) {
    machine->pc.bios_set_video_mode(4);
    (void)keys_for(std::chrono::milliseconds(20));
    std::vector<uint8_t> memory(machine->pc.video(pc::Pc::colour_segment),
                                machine->pc.video(pc::Pc::colour_segment) + pc::Pc::colour_bytes);
    std::vector<uint8_t> plain = window->shown_picture();
    window->notify("Saved to slot 1");
    std::vector<uint8_t> shown = window->shown_picture();
    EXPECT_NE(shown, plain);
    EXPECT_EQ(std::vector<uint8_t>(machine->pc.video(pc::Pc::colour_segment),
                                   machine->pc.video(pc::Pc::colour_segment) + pc::Pc::colour_bytes),
              memory);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_NE(window->shown_picture(), plain) << "still there after a second";
    EXPECT_TRUE(poll_until([&] { return window->shown_picture() == plain; })) << "gone after 2 s";
}

}  // namespace
