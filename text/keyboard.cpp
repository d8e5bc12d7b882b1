#include "text/keyboard.h"

#include <cstring>

#include "machine/machine.h"
#include "text/console.h"

namespace text {

const char hex_digits[17] = "0123456789ABCDEF";

uint8_t wait_key(Machine& m) {
    for (;;) {
        // Every poll stirs the generator: the player's timing feeds chance.
        uint8_t low = static_cast<uint8_t>(m.random_state + 1);
        uint8_t high = static_cast<uint8_t>((m.random_state >> 8) + 0x75);
        m.random_state = static_cast<uint16_t>(high << 8 | low);
        if (m.pc.bios_key_waiting()) return m.pc.bios_read_key();
    }
}

void read_line(Machine& m) {
    unsigned count = 0;
    for (;;) {
        uint8_t key = wait_key(m);
        if (key == key_enter) {
            if (count == 0) continue;
            m.line.bytes[count] = key_enter;
            return;
        }
        if (key == key_backspace || key == key_delete) {
            if (count == 0) continue;
            --count;
            put_char(m, key_backspace);
            continue;
        }
        if (count == 7 || key < 0x20 || key >= 0x7E) continue;
        put_char(m, key);
        m.line.bytes[count++] = key;
    }
}

std::pair<char, char> byte_to_hex(uint8_t value) {
    return {hex_digits[value >> 4], hex_digits[value & 0x0F]};
}

namespace {
int digit_value(char c) {
    for (int i = 15; i >= 0; --i)
        if (hex_digits[i] == c) return i;
    return -1;
}
}  // namespace

uint8_t hex_to_byte(char high, char low) {
    int lo = digit_value(low);
    if (lo < 0) return 0xFF;
    int hi = digit_value(high);
    if (hi < 0) return static_cast<uint8_t>(0xF0 + lo);
    return static_cast<uint8_t>(16 * hi + lo);
}

}  // namespace text
