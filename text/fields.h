// Substitution fields: what the mark of a message prints, chosen beforehand
// by the rules in field_selector (and number_register for numbers).
#pragma once

#include <cstdint>
#include <string>

struct Machine;

namespace text {

constexpr uint8_t field_player = 0;     // + player
constexpr uint8_t field_landmark = 6;   // + case
constexpr uint8_t field_villain = 12;   // + case
constexpr uint8_t field_number = 0x80;
constexpr uint8_t field_score = 0x81;   // + player

extern const char* const villain_names[6];

// The decimal form of a 24-bit number: its digits without leading zeros
// (at least one), or with fixed_width set, right-aligned in five columns.
// Numbers of 10,000,000 and more take all their eight digits in both forms.
std::string number_text(uint32_t value, bool fixed_width);

// Prints the field that field_selector names. Names are printed up to their
// zero byte but never past the end of their slot; selectors that name no
// field (18 to 0x7F, 0x87 and up) print nothing.
void print_field(Machine& m);

}  // namespace text
