// Substitution fields: what the mark of a message prints, chosen beforehand
// by the rules in field_selector (and number_register for numbers).
#pragma once

#include <cstdint>

struct Machine;

namespace text {

constexpr uint8_t field_number = 0x80;
constexpr uint8_t field_landmark = 6;   // + case
constexpr uint8_t field_villain = 12;   // + case
constexpr uint8_t field_score = 0x81;   // + player

extern const char* const villain_names[6];

void print_field(Machine& m);

}  // namespace text
