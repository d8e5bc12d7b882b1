// The screen's text, cell by cell: the console that draws characters into
// video memory tells the PC which character it put in which cell of its
// 40 by 25 grid, and where in memory the cell's bytes went. A cell counts as
// holding its character only while those bytes are still in memory, so text
// that a picture or a clear has since drawn over reads as empty. Front ends
// read the text from here (a narrator, a browser's screen-reader copy);
// nothing here changes what the card shows.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

namespace pc {

class Pc;

class TextCells {
public:
    static constexpr unsigned rows = 25;
    static constexpr unsigned columns = 40;
    static constexpr unsigned cell_lines = 8;

    // The console stored the `code` glyph's `bytes`, two a line, at
    // `line_offsets` (the offsets of its eight lines in the `segment`, the
    // cell's column included), where memory holds them now; it calls this
    // after the store. Cells outside the grid are ignored.
    // Inline: every character the game prints comes through here.
    void put(unsigned row, unsigned column, uint8_t code, uint16_t segment,
             std::span<const uint16_t, cell_lines> line_offsets, std::span<const uint8_t, 2 * cell_lines> bytes) {
        if (row >= rows || column >= columns) return;
        Cell& cell = cells_[row * columns + column];
        cell.code = code;
        cell.segment = segment;
        // The bytes as the console stored them, not read back from memory.
        std::memcpy(cell.offsets.data(), line_offsets.data(), sizeof cell.offsets);
        std::memcpy(cell.bytes.data(), bytes.data(), sizeof cell.bytes);
        ++generations_[row];
    }

    // The character in a cell as the screen shows it now: the printable code
    // that was put there while its bytes are unchanged, else a space.
    char at(const Pc& pc, unsigned row, unsigned column) const;
    // The row's 40 characters.
    std::string row_text(const Pc& pc, unsigned row) const;
    // The whole grid, a row a line, each line ended by '\n'.
    std::string screen_text(const Pc& pc) const;

    // Bumped each time a character is put anywhere in the row (even the one
    // it held before), so a reader tells a row drawn again from one left alone.
    uint64_t row_generation(unsigned row) const { return row < rows ? generations_[row] : 0; }

private:
    struct Cell {
        uint8_t code = 0;  // 0: nothing was ever put here
        uint16_t segment = 0;
        std::array<uint16_t, cell_lines> offsets{};
        std::array<uint8_t, 2 * cell_lines> bytes{};
    };
    std::array<Cell, rows * columns> cells_{};
    std::array<uint64_t, rows> generations_{};
};

}  // namespace pc
