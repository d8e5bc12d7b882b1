// The packed message store: messages below 0x200 in the message area of the
// case data, from 0x200 up in the resident store carried by the program.
#pragma once

#include <array>
#include <cstdint>
#include <span>

struct Machine;

namespace text {

struct MessageState {
    uint8_t field_selector = 0;
    uint8_t fixed_width_numbers = 0;
    std::array<uint8_t, 513> message_buffer{};
};

void print_message(Machine& m, uint16_t number);
void print_resident_message(Machine& m, uint8_t n);
void print_city_message(Machine& m, uint8_t city, uint8_t k);
void print_site_message(Machine& m, uint8_t site_code, uint8_t k);

}  // namespace text
