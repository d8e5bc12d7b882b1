// The keys of the window front end as the BIOS would give them: printable
// characters come from SDL text input (with shift and the layout applied),
// the control keys and the keys without an ASCII code from key presses.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

// The key that a key press gives, or nothing when the press gives its key
// through text input (printable characters) or gives no key at all (shift,
// control and the other modifiers). Enter 0x0D, Escape 0x1B, Backspace 0x08,
// Tab 0x09, Delete 0x7F, Ctrl+letter 0x01 to 0x1A, and 0 for the keys that
// have no ASCII code (cursor and function keys and their kin). The Down and
// Right arrows move a menu's mark as Space does, so they give Space; the
// keypad's Enter is Enter.
std::optional<uint8_t> key_from_press(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mod);

// The keys that a piece of text input gives: its printable ASCII characters;
// anything outside ASCII has no key on this keyboard and is dropped.
std::vector<uint8_t> keys_from_text(std::string_view utf8);

// Alt+Enter switches full screen; it gives no key.
bool is_fullscreen_toggle(SDL_Keycode sym, uint16_t mod);

// The keys that the window itself answers; the game never sees them.
// F2 reads the screen again and F3 stops the narrator's speech; F4 shows who
// plays a shared game (where the host mutes a guest).
enum class WindowCommand { none, fullscreen, help, screenshot, read_screen, stop_speech, players };
WindowCommand window_command(SDL_Keycode sym, uint16_t mod);

// A game controller's button: the key it gives, or what the window does.
// The D-pad's down and right move the mark (Space), its up types the letter
// A (for a name, which up and down then turn, see turned_letter) and its
// left takes a letter back (Backspace); A chooses
// (Enter), B is Escape, X gives 1 (the first answer of a numbered question),
// Y and the left shoulder answer yes and no, the right shoulder saves (S) and
// the left stick's button restores (R); Start opens the help page, Back reads
// the screen again and the right stick's button stops the speech.
struct PadPress {
    std::optional<uint8_t> key;
    WindowCommand command = WindowCommand::none;
};
PadPress pad_button(SDL_GameControllerButton button);

// A mouse or a finger alone: a click on the picture chooses (Enter), a
// right-click moves the mark (Space), the wheel moves it too, and a middle
// click types the letter A (which the wheel then turns, see turned_letter),
// so that a name can be given without a keyboard, and the side button for
// "back" is Escape (the field report).
std::optional<uint8_t> key_from_click(uint8_t sdl_button);
// A name spelt with a mouse or a controller alone: while the letter a middle
// click or the D-pad's up typed is the last key given, the wheel (or the
// D-pad's up and down) turns it: Backspace, then the letter after it for a
// turn towards the player or up the D-pad (`towards` true), or the one
// before it, round from Z to A; the D-pad's right lets the letter stand, so
// that its up types a new one. This is the letter turned to.
uint8_t turned_letter(uint8_t letter, bool towards);

}  // namespace host
