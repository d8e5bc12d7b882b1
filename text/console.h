// The text console drawn on the graphics screen: a grid of 40 columns by 25
// rows whose cells are 8-line glyphs written straight into video memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/text_records.h"

struct Machine;

namespace text {

constexpr uint16_t last_column = 39;
constexpr uint16_t last_row = 24;
// The text window: the five rows below the picture area (scan lines 160 to
// 199); clearing it leaves the cursor at the start of its first row.
constexpr uint8_t text_window_row = 20;

uint8_t put_char(Machine& m, uint8_t code);
// put_char for each of the `count` codes in turn.
void put_chars(Machine& m, const uint8_t* codes, size_t count);
void set_cursor(Machine& m, uint8_t row, uint8_t column);
void print_string(Machine& m, const char* zero_terminated);
void clear_screen(Machine& m);
void clear_text_window(Machine& m);

}  // namespace text
