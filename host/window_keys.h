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
enum class WindowCommand { none, fullscreen, help, screenshot };
WindowCommand window_command(SDL_Keycode sym, uint16_t mod);

}  // namespace host
