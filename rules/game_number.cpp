#include "rules/game_number.h"

#include "startup/machine.h"
#include "text/console.h"
#include "text/keyboard.h"

namespace rules {

void show_game_number(Machine& m) {
    text::clear_text_window(m);
    for (uint8_t byte : {static_cast<uint8_t>(m.game.game_number >> 8), static_cast<uint8_t>(m.game.game_number)}) {
        auto [high, low] = text::byte_to_hex(byte);
        text::put_char(m, static_cast<uint8_t>(high));
        text::put_char(m, static_cast<uint8_t>(low));
    }
    text::wait_key(m);
}

void enter_game_number(Machine& m) {
    text::read_line(m);
    const auto& b = m.line.bytes;
    uint8_t high = text::hex_to_byte(static_cast<char>(b[0]), static_cast<char>(b[1]));
    uint8_t low = text::hex_to_byte(static_cast<char>(b[2]), static_cast<char>(b[3]));
    m.random_state = static_cast<uint16_t>(high << 8 | low);
}

}  // namespace rules
