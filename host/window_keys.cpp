#include "host/window_keys.h"

#include <cctype>

namespace host {

namespace {

bool ctrl_without_alt(uint16_t mod) { return (mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_MODE)); }

}  // namespace

std::optional<uint8_t> key_from_press(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod) {
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return 0x0D;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_DELETE: return 0x7F;
    default: break;
    }
    if (ctrl_without_alt(mod)) {
        // The layout's letter when it has one, else the key's place.
        if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<uint8_t>(sym - SDLK_a + 1);
        if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
            return static_cast<uint8_t>(scancode - SDL_SCANCODE_A + 1);
    }
    if ((scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) ||
        (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24))
        return 0;
    switch (scancode) {
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_RIGHT: return 0x20;
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_INSERT: return 0;
    default: break;
    }
    // The keypad without Num Lock works as the cursor block; with it, its
    // digits come through text input.
    if (!(mod & KMOD_NUM)) {
        if (scancode == SDL_SCANCODE_KP_PERIOD) return 0x7F;
        if (scancode == SDL_SCANCODE_KP_5) return std::nullopt;
        if (scancode == SDL_SCANCODE_KP_2 || scancode == SDL_SCANCODE_KP_6) return 0x20;  // Down, Right
        if ((scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) || scancode == SDL_SCANCODE_KP_0)
            return 0;
    }
    return std::nullopt;
}

std::vector<uint8_t> keys_from_text(std::string_view utf8) {
    std::vector<uint8_t> keys;
    for (char c : utf8) {
        auto byte = static_cast<uint8_t>(c);
        if (byte >= 0x20 && byte <= 0x7E) keys.push_back(byte);
    }
    return keys;
}

bool is_fullscreen_toggle(SDL_Keycode sym, uint16_t mod) {
    return (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod & KMOD_ALT);
}

WindowCommand window_command(SDL_Keycode sym, uint16_t mod) {
    if (is_fullscreen_toggle(sym, mod)) return WindowCommand::fullscreen;
    if (sym == SDLK_F1) return WindowCommand::help;
    if (sym == SDLK_F12) return WindowCommand::screenshot;
    if (sym == SDLK_F2) return WindowCommand::read_screen;
    if (sym == SDLK_F3) return WindowCommand::stop_speech;
    if (sym == SDLK_F4 && !(mod & KMOD_ALT)) return WindowCommand::players;
    return WindowCommand::none;
}

PadPress pad_button(SDL_GameControllerButton button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return {uint8_t{' '}};
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return {uint8_t{'A'}};
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return {uint8_t{0x08}};
    case SDL_CONTROLLER_BUTTON_A: return {uint8_t{0x0D}};
    case SDL_CONTROLLER_BUTTON_B: return {uint8_t{0x1B}};
    case SDL_CONTROLLER_BUTTON_X: return {uint8_t{'1'}};
    case SDL_CONTROLLER_BUTTON_Y: return {uint8_t{'Y'}};
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return {uint8_t{'N'}};
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return {uint8_t{'S'}};
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return {uint8_t{'R'}};
    case SDL_CONTROLLER_BUTTON_START: return {std::nullopt, WindowCommand::help};
    case SDL_CONTROLLER_BUTTON_BACK: return {std::nullopt, WindowCommand::read_screen};
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return {std::nullopt, WindowCommand::stop_speech};
    default: return {};
    }
}

std::optional<uint8_t> key_from_click(uint8_t sdl_button) {
    if (sdl_button == SDL_BUTTON_LEFT) return uint8_t{0x0D};
    if (sdl_button == SDL_BUTTON_RIGHT) return uint8_t{' '};
    if (sdl_button == SDL_BUTTON_MIDDLE) return uint8_t{'A'};
    if (sdl_button == SDL_BUTTON_X1) return uint8_t{0x1B};
    return std::nullopt;
}

uint8_t turned_letter(uint8_t letter, bool towards) {
    if (letter < 'A' || letter > 'Z') return 'A';
    int at = letter - 'A' + (towards ? 1 : 25);
    return static_cast<uint8_t>('A' + at % 26);
}

}  // namespace host
