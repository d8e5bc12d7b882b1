#include "rules/game_number.h"

#include "machine/machine.h"
#include "text/console.h"
#include "text/keyboard.h"

namespace rules {

void show_game_number(Machine& m) {
    text::clear_text_window(m);
    uint16_t number = m.game.game_number;
    auto [a, b] = text::byte_to_hex(static_cast<uint8_t>(number >> 8));
    auto [c, d] = text::byte_to_hex(static_cast<uint8_t>(number));
    const char digits[5] = {a, b, c, d, 0};
    text::print_string(m, digits);
    text::wait_key(m);
}

void enter_game_number(Machine& m) {
    text::read_line(m);
    const auto& line = m.line.bytes;
    auto digit = [&line](size_t i) { return static_cast<char>(line[i]); };
    uint8_t high = text::hex_to_byte(digit(0), digit(1));
    uint8_t low = text::hex_to_byte(digit(2), digit(3));
    m.random_state = static_cast<uint16_t>(high << 8 | low);
}

}  // namespace rules
