// The 84 characters that packed messages are made of, in three sets of 28.
// The packer and every reader of the data files share this order.
#pragma once

#include <array>
#include <cstdint>

namespace text {

constexpr int charset_set_size = 28;
constexpr uint8_t code_end = 0;
constexpr uint8_t code_shift_capitals = 30;  // the next character comes from set 1
constexpr uint8_t code_shift_signs = 31;     // the next character comes from set 2
constexpr uint8_t code_first_character = 2;  // codes 2 to 29 name characters
constexpr int entry_field_mark = 54;         // code 28 after code 30: the substitution field

// The character that stands for the substitution field in message sources and
// in printed listings; it is never printed by the game itself.
constexpr char field_mark_character = '@';

// Set 0: a-z, space, full stop. Set 1: A-Z, the field mark, ']'.
// Set 2: carriage return, 0-9, then ! " # $ % & ' ( ) , - / : ; ? < >
constexpr std::array<char, 84> message_charset = {
    'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n',
    'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', ' ', '.',
    'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N',
    'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', field_mark_character, ']',
    '\r', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '!', '"', '#',
    '$', '%', '&', '\'', '(', ')', ',', '-', '/', ':', ';', '?', '<', '>',
};

}  // namespace text
