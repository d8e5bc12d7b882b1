// Keyboard and line input: the key wait that stirs the random state, the
// line editor for names and numbers, and the hexadecimal conversions.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "machine/text_records.h"

struct Machine;

namespace text {

constexpr uint8_t key_enter = 0x0D;
constexpr uint8_t key_escape = 0x1B;
constexpr uint8_t key_backspace = 0x08;
constexpr uint8_t key_delete = 0x7F;
constexpr uint8_t key_space = 0x20;

uint8_t wait_key(Machine& m);
void read_line(Machine& m);
std::pair<char, char> byte_to_hex(uint8_t value);
uint8_t hex_to_byte(char high, char low);

extern const char hex_digits[17];

}  // namespace text
