/*
 * Fetches picture programs and passes them as byte spans to draw_stored_picture; the save and
 * restore pair copies screen lines directly instead. Site pictures share one buffer in m.pictures,
 * where site_picture_length tells how much of it is valid, so a load must finish before the buffer
 * is drawn. Marker programs are patched in place and drawn one part at a time.
 */
#include "graphics/picture_files.h"

#include <cstring>
#include <span>

#include "files/file_request.h"
#include "graphics/picture_memo.h"
#include "machine/machine.h"

namespace graphics {

void draw_site_picture(Machine& m, uint8_t n) {
    auto& p = m.pictures;
    if (n != p.cached_site_picture) {
        // Recorded before the load, so a picture that failed to load stays empty on repeated draws
        // without another try at the file.
        p.cached_site_picture = n;
        load_site_picture(m, n);
    }
    draw_stored_picture(m, std::span<const uint8_t>(p.picture_buffer).first(p.site_picture_length));
}

void load_site_picture(Machine& m, uint8_t n) {
    auto& p = m.pictures;
    auto& request = m.file_request;
    // Cleared first, so each early exit or failed read below leaves an empty picture.
    p.site_picture_length = 0;
    if (n >= site_picture_count) return;

    files::set_file_name(m, "ra");
    if (files::file_open(m)) return;
    // The offsets of pictures n and n + 1 come first, read over the start of
    // the buffer; the picture itself then goes over them.
    request.file_offset = static_cast<uint8_t>(4 * n);
    request.file_buffer = p.picture_buffer;
    request.file_count = 8;
    request.file_moved = 0;
    if (!files::file_seek(m) && !files::file_read(m) && request.file_moved == 8) {
        const uint8_t* index = p.picture_buffer.data();
        uint32_t start = index[0] | index[1] << 8 | static_cast<uint32_t>(index[2]) << 16 |
                         static_cast<uint32_t>(index[3]) << 24;
        // Only the low 16 bits of both offsets count, and the cast wraps the difference: 0x1FF00
        // and 0x20100 give 0x0200, or 512 bytes.
        uint16_t length = static_cast<uint16_t>((index[4] | index[5] << 8) - (index[0] | index[1] << 8));
        request.file_offset = start;
        request.file_count = length;
        request.file_moved = 0;
        if (length > 0 && length <= site_picture_limit && !files::file_seek(m) && !files::file_read(m) &&
            request.file_moved == length)
            p.site_picture_length = length;
    }
    files::file_close(m);
}

void draw_map_picture(Machine& m) { draw_stored_picture(m, m.pictures.map_picture); }

void draw_overlay_picture(Machine& m) { draw_stored_picture(m, m.pictures.overlay_picture); }

void draw_map_marker(Machine& m, uint8_t pattern, uint8_t city) {
    auto& program = m.pictures.marker_program;
    const auto& data = m.case_data.bytes;
    program[1] = pattern;
    size_t at = m.case_data.marker_record(city);
    if (at >= data.size()) return;
    // The stored count is one less than the number of parts, so 0 means one part.
    unsigned parts = data[at] + 1u;
    for (unsigned i = 0; i < parts; ++i) {
        size_t part = at + 1 + 3 * i;
        if (part + 3 > data.size()) return;
        // Only bit 0 of the second byte counts (bit 8 of x): the instruction
        // is always a fill.
        program[2] = static_cast<uint8_t>(0xE0 | (data[part + 1] & 0x0F));
        // Part bytes 5, 1, 90 become E1 05 5A, a fill seeded at x 261, y 90.
        program[3] = data[part];
        program[4] = data[part + 2];
        program[5] = 0x00;
        draw_stored_picture(m, program);
    }
}

namespace {
template <bool Save>
void copy_picture_area(Machine& m) {
    auto& g = m.geometry;
    uint8_t* video = m.pc.video(g.video_segment);
    uint8_t* saved = m.pictures.picture_save_buffer.data();
    size_t line_bytes = static_cast<size_t>(g.row_last_word) + 2;
    size_t at = 0;
    // Lines are packed in this order without row numbers, so saving and restoring must walk the
    // rows alike and under the same geometry.
    for (int row = 159; row >= 0; --row) {
        uint16_t line = g.row_address(static_cast<uint16_t>(row));
        if (Save)
            std::memcpy(saved + at, video + line, line_bytes);
        else
            std::memcpy(video + line, saved + at, line_bytes);
        at += line_bytes;
    }
    if (!Save) m.pc.touch_video();
}
}  // namespace

void save_picture_area(Machine& m) { copy_picture_area<true>(m); }
void restore_picture_area(Machine& m) { copy_picture_area<false>(m); }

}  // namespace graphics
