// What the monitor shows: the picture read out of the card's memory, mode
// registers and palette, at the card's own pixel size. Front ends (a window,
// a PNG file, a browser canvas) take this image and nothing else of the PC.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace pc {

class Pc;
enum class MachineKind;

// Scan line start addresses of the two cards' memory layouts; the entries
// past the visible lines (200, 201; 348 to 351) are scratch rows.
struct RowTables {
    std::array<uint16_t, 202> colour;    // 0x2000 * (s % 2) + 80 * (s / 2)
    std::array<uint16_t, 352> hercules;  // 0x2000 * (s % 4) + 90 * (s / 4)
};
const RowTables& row_tables();
// Every entry of either table lies below this address, so a line and the
// few hundred bytes after its start never reach the end of a 64 KB segment.
constexpr uint16_t row_address_limit = 0x7F00;

// True for the monochrome cards (Hercules, plain monochrome adapter).
bool monochrome_card(MachineKind kind);

// An RGB picture, three bytes a pixel, rows top to bottom with no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

struct ImageSize {
    int width = 0;
    int height = 0;
};

// The card's picture in pixels: 320 by 200 for the colour adapter and the
// PCjr, 720 by 348 for the monochrome cards.
ImageSize displayed_size(MachineKind kind);

// The picture as the card shows it now. The colour adapter shows mode 4 in
// the palette and background its registers hold (black otherwise); the
// Hercules card shows page 0 while its graphics mode is on (black otherwise).
Image displayed_image(const Pc& pc);

// The card's displayed memory: 16384 bytes at B800 (colour adapter) or
// 32768 at B000 (Hercules page 0).
std::span<const uint8_t> displayed_memory(const Pc& pc);

}  // namespace pc
