/*
 * Puts a machine into graphics mode, reads its video memory back as 2-bit pixels and supplies the
 * programs that the picture tests draw. Reads and writes find a row through the machine's own
 * geometry, so the same test code works on each adapter's memory layout. Random programs come from
 * a caller's generator, while the built game's files are cut into programs and handed to a
 * caller's drawer. That drawer gets the same machine for the whole run, so whatever one picture
 * leaves behind is there when the next one starts.
 */
#include "picture_support.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/display_geometry.h"
#include "graphics/picture.h"
#include "graphics/picture_files.h"
#include "rules/case_data.h"
#include "test_support.h"

namespace picture_support {

std::unique_ptr<Machine> graphics_machine(pc::MachineKind kind) {
    auto m = std::make_unique<Machine>(kind);
    graphics::select_adapter(*m, false);
    graphics::enter_graphics_mode(*m);
    return m;
}

uint8_t row_byte(const Machine& m, int column, int y) {
    const uint8_t* video = m.pc.video(m.geometry.video_segment);
    // The sum is cut to 16 bits and wraps as a segment offset does: 0xFFFF + 2 reads offset 1.
    return video[static_cast<uint16_t>(m.geometry.row_address(static_cast<uint16_t>(y)) + column)];
}

unsigned pixel(const Machine& m, int x, int y) {
    int p = x + m.geometry.picture_origin_x;
    // Four pixels share a byte, the leftmost in the top two bits: p = 5 is byte 1 shifted right by
    // 4. A negative p would break this, since % then gives a negative remainder and a shift above
    // 6.
    return (row_byte(m, p / 4, y) >> (6 - 2 * (p % 4))) & 3u;
}

void paint_white(Machine& m) {
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    // 70 bytes of four pixels make the 280 columns. They match pixel()'s x 0 to 279 when the
    // origin is a multiple of 4, as the division drops a remainder.
    int first = m.geometry.picture_origin_x / 4;
    for (int y = 0; y < 160; ++y)
        for (int c = first; c < first + 70; ++c)
            video[static_cast<uint16_t>(m.geometry.row_address(static_cast<uint16_t>(y)) + c)] = 0xFF;
}

std::set<Point> pixels_of(const Machine& m, unsigned v) {
    std::set<Point> out;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 280; ++x)
            if (pixel(m, x, y) == v) out.insert({x, y});
    return out;
}

std::vector<uint8_t> picture_pixels(const Machine& m) {
    std::vector<uint8_t> out;
    out.reserve(280 * 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 280; ++x) out.push_back(static_cast<uint8_t>(pixel(m, x, y)));
    return out;
}

void draw(Machine& m, const Bytes& program) { graphics::draw_picture(m, program); }

std::string picture_state_text(const Machine& m) {
    const auto& s = m.picture;
    std::string out;
    // The braces refuse a narrowing conversion, so a field changed to a signed type stops
    // compiling here. The comma after each number keeps 1,23 apart from 12,3.
    for (unsigned v : {unsigned{s.pen_x}, unsigned{s.pen_y}, unsigned{s.pen_colour}, unsigned{s.text_x},
                       unsigned{s.text_y}, unsigned{s.brush_size}, unsigned{s.picture_stop}, unsigned{s.pattern_number},
                       unsigned{s.xor_glyphs}, unsigned{s.odd_row_bitmap}, unsigned{s.even_row_bitmap},
                       unsigned{s.window_left}, unsigned{s.window_right}, unsigned{s.window_top},
                       unsigned{s.window_bottom}, unsigned{s.fill_work}})
        out += std::to_string(v) + ",";
    return out;
}

Bytes random_program(std::mt19937& rng) {
    // Plain remainders of rng() are used because the standard distributions may differ between
    // libraries; one seed thus gives one program everywhere.
    auto byte = [&] { return static_cast<uint8_t>(rng() & 0xFF); };
    auto below = [&](unsigned n) { return static_cast<uint8_t>(rng() % n); };
    Bytes p;
    unsigned count = 1 + rng() % 60;
    for (unsigned i = 0; i < count; ++i) {
        uint8_t op = below(16);
        uint8_t arg = below(16);
        if (op == 0 && below(4) != 0) op = 10;  // keep most programs going
        // Nothing has been pushed yet, so a skipped delay just shortens the program, which can
        // even end up empty.
        if (op == 13) continue;                  // delays only wait
        p.push_back(static_cast<uint8_t>(op << 4 | arg));
        switch (op) {
        case 1: case 7: case 8: case 9: case 10: case 12: case 14:
            p.push_back(byte());
            p.push_back(byte());
            break;
        case 3: case 5: case 11: p.push_back(byte()); break;
        case 6: p.push_back(below(4) ? below(108) : byte()); break;
        case 15:
            if (arg == 0) {
                uint8_t e = below(40), f = below(40), r1 = byte(), r0 = byte();
                // Half the blocks get 1 to 4 rows. Near the top the subtraction wraps: r1 = 2 less
                // 3 gives r0 = 255, a block with no rows.
                if (below(2)) r0 = static_cast<uint8_t>(r1 - below(4));
                p.insert(p.end(), {e, f, r1, r0});
                // Column e is exclusive and row r1 inclusive: e 4, f 2, r1 11, r0 10 needs 2 rows
                // of 2 bytes, so 4.
                size_t n = (f < e && r0 <= r1) ? size_t(r1 - r0 + 1) * (e - f) : 0;
                if (below(8) == 0) n = below(20);  // sometimes too little data
                for (size_t k = 0; k < n; ++k) p.push_back(byte());
            } else if (arg != 1 && arg != 3) {
                for (int k = 0; k < 4; ++k) p.push_back(below(3) ? below(40) : byte());
            }
            break;
        default: break;
        }
    }
    if (below(3)) p.push_back(0x00);
    // The cut may fall inside an instruction's operands or leave nothing. The empty test comes
    // first because a remainder by zero is undefined.
    if (below(5) == 0 && !p.empty()) p.resize(rng() % p.size());
    return p;
}

namespace {

Bytes game_file(const std::string& name) {
    // A file that cannot be opened gives empty bytes here, not an error.
    std::ifstream in(std::filesystem::path(testing_support::binary_dir()) / "game" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The pictures of "ra", each the bytes up to the next index entry.
std::vector<Bytes> site_pictures() {
    Bytes ra = game_file("ra");
    auto offset = [&](size_t n) -> size_t {
        size_t at = 4 * n;
        return ra[at] | ra[at + 1] << 8 | ra[at + 2] << 16 | static_cast<size_t>(ra[at + 3]) << 24;
    };
    std::vector<Bytes> out;
    // The bound keeps entries n and n + 1 inside the file. If the last entry equals the file size,
    // the step after it breaks whatever it reads: "to" is then either not above "from" or beyond
    // the file.
    for (size_t n = 0; 4 * n + 8 <= ra.size() && n < graphics::site_picture_count; ++n) {
        size_t from = offset(n), to = offset(n + 1);
        if (from >= to || to > ra.size()) break;
        out.emplace_back(ra.begin() + static_cast<std::ptrdiff_t>(from), ra.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return out;
}

// The one-fill programs of a city's marker parts, as draw_map_marker makes them.
std::vector<Bytes> marker_programs(const Machine& m, uint8_t pattern, unsigned city) {
    const auto& data = m.case_data.bytes;
    std::vector<Bytes> out;
    size_t at = m.case_data.marker_record(city);
    if (at >= data.size()) return out;
    // The first byte is the number of parts less one, hence <=: a 2 means three parts of three
    // bytes each.
    for (unsigned i = 0; i <= data[at]; ++i) {
        size_t part = at + 1 + 3 * i;
        if (part + 3 > data.size()) break;
        // A part holds x's low byte, its high bits and y: 44, 1, 7 becomes 0xE1 44 7, a fill at x
        // 300, y 7.
        out.push_back({0x60, pattern, static_cast<uint8_t>(0xE0 | (data[part + 1] & 0x0F)), data[part],
                       data[part + 2], 0x00});
    }
    return out;
}

}  // namespace

void draw_shipped_pictures(pc::MachineKind kind, const PictureDrawer& draw) {
    auto m = graphics_machine(kind);
    m->pc.files().set_folder(std::filesystem::path(testing_support::binary_dir()) / "game");
    rules::load_case_data(*m);
    const Bytes t0 = game_file("t0"), t1 = game_file("t1"), jj = game_file("jj"), mp = game_file("mp");
    draw(*m, t0, "t0");
    draw(*m, t1, "t1");
    draw(*m, t0, "t0 again");
    unsigned cities = m->case_data.city_count();
    for (unsigned c = 0; c < cities; ++c) {
        draw(*m, jj, "jj");
        for (const Bytes& part : marker_programs(*m, 0x32, c)) draw(*m, part, "marker of city " + std::to_string(c));
        // Saved with the city's own marker in place, so each restore below removes just the
        // destination marker, and destinations do not pile up on the map.
        graphics::save_picture_area(*m);
        for (unsigned d = 0; d < cities; ++d) {
            for (const Bytes& part : marker_programs(*m, 0x3E, d))
                draw(*m, part, "destination marker of city " + std::to_string(d));
            graphics::restore_picture_area(*m);
        }
    }
    std::vector<Bytes> sites = site_pictures();
    for (size_t n = 0; n < sites.size(); ++n) {
        // The second pass draws the site picture over its own finished overlay instead of over the
        // previous site.
        for (int time = 0; time < 2; ++time) {
            draw(*m, sites[n], "site picture " + std::to_string(n));
            draw(*m, mp, "mp over site picture " + std::to_string(n));
        }
    }
}

}  // namespace picture_support
