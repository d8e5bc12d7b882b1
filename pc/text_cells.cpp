#include "pc/text_cells.h"

#include <algorithm>

#include "pc/pc.h"

namespace pc {

char TextCells::at(const Pc& pc, unsigned row, unsigned column) const {
    if (row >= rows || column >= columns) return ' ';
    const Cell& cell = cells_[row * columns + column];
    uint8_t code = cell.code & 0x7F;
    if (code <= 0x20 || code >= 0x7F) return ' ';
    const uint8_t* memory = pc.video(cell.segment);
    for (unsigned i = 0; i < cell_lines; ++i) {
        if (memory[cell.offsets[i]] != cell.bytes[2 * i]) return ' ';
        if (memory[static_cast<uint16_t>(cell.offsets[i] + 1)] != cell.bytes[2 * i + 1]) return ' ';
    }
    return static_cast<char>(code);
}

std::string TextCells::row_text(const Pc& pc, unsigned row) const {
    std::string out(columns, ' ');
    for (unsigned c = 0; c < columns; ++c) out[c] = at(pc, row, c);
    return out;
}

std::string TextCells::screen_text(const Pc& pc) const {
    std::string out;
    out.reserve(rows * (columns + 1));
    for (unsigned r = 0; r < rows; ++r) {
        out += row_text(pc, r);
        out += '\n';
    }
    return out;
}

}  // namespace pc
