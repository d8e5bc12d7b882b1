// The text subsystem's records: the console's cursor, the line buffer of
// line input, and the message decoder's state. The functions over them live
// in text/.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace text {

struct Console {
    uint16_t cursor_row = 0;
    uint16_t cursor_column = 0;
};

struct LineBuffer {
    std::array<uint8_t, 8> bytes{};
};

constexpr size_t message_buffer_size = 513;

// What the substitution mark of the next message prints, and the buffer a
// message is unpacked into.
struct MessageState {
    uint8_t field_selector = 0;
    uint8_t fixed_width_numbers = 0;
    std::array<uint8_t, message_buffer_size> message_buffer{};
};

}  // namespace text
