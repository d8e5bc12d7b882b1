/*
 * Checks a folder of finished picture files against the limits and the case data, and draws them
 * side by side on one contact sheet. The checks collect their faults in a list and mostly carry on
 * after one, so a single run shows as much as possible. Both jobs load "g0" and split "ra" with
 * the same helpers. Drawing happens on machines made for the purpose: the marker check compares
 * pixels of the map before and after a marker, while the sheet makes a new machine for each tile,
 * then crops, labels and pastes the result.
 */
#include "tools/picture_tool/picture_review.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "graphics/display_geometry.h"
#include "graphics/picture.h"
#include "graphics/picture_files.h"
#include "support/screen_capture.h"
#include "rules/case_data.h"
#include "rules/turns.h"
#include "machine/machine.h"
#include "startup/startup.h"
#include "text/console.h"

namespace picture_tool {

namespace {

// An empty file gives an empty vector; nothing is returned only when the file cannot be opened.
std::optional<Bytes> read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pictures of "ra" by number, as the game would load them; an entry
// that lies outside the file is left out and reported in `faults`.
std::map<int, Bytes> ra_pictures(const Bytes& ra, std::vector<std::string>& faults) {
    std::map<int, Bytes> out;
    auto entry = [&](size_t k) -> uint32_t {
        // Offsets are stored low byte first. The top byte is widened to unsigned before the shift,
        // since as an int a value of 0x80 or more would run into the sign bit.
        return ra[4 * k] | ra[4 * k + 1] << 8 | ra[4 * k + 2] << 16 | static_cast<uint32_t>(ra[4 * k + 3]) << 24;
    };
    if (ra.size() < 8) {
        faults.push_back("ra: the file is too short to hold an index");
        return out;
    }
    uint32_t first = entry(0);
    // The first offset is also the length of the index, so it must be a multiple of 4 and leave
    // room for two entries. As it may not exceed the file size, the index reads below stay inside
    // the data.
    if (first % 4 != 0 || first < 8 || first > ra.size()) {
        faults.push_back("ra: the index does not end where the first picture begins");
        return out;
    }
    // The last entry marks the end of the last picture, so there is one picture fewer than
    // entries: a first offset of 16 means four entries and three pictures.
    size_t count = std::min<size_t>(first / 4 - 1, graphics::site_picture_count);
    for (size_t n = 0; n < count; ++n) {
        uint32_t begin = entry(n), end = entry(n + 1);
        // Both iterators below depend on this test. Equal offsets pass and give an empty picture.
        if (begin > end || end > ra.size()) {
            faults.push_back("ra: picture " + std::to_string(n) + " lies outside the file");
            continue;
        }
        out[static_cast<int>(n)] = Bytes(ra.begin() + begin, ra.begin() + end);
    }
    return out;
}

// The case data as the game holds it after loading "g0", with the reason
// it would refuse it.
std::optional<std::string> load_case_data(const Bytes& g0, rules::CaseData& data) {
    // Copies no more than the file has or the buffer takes, while the real file size still goes to
    // the fault check. The directory is adjusted after the copy, which would overwrite it, and
    // before the check, which is meant to see the data as loaded.
    std::copy_n(g0.begin(), std::min(g0.size(), data.bytes.size()), data.bytes.begin());
    data.set_message_directory(static_cast<uint16_t>(data.message_directory() - rules::CaseData::message_directory_bias));
    return rules::case_data_fault(data, g0.size());
}

// Returns a new machine in graphics mode, so what was drawn for one use cannot show up in another.
std::unique_ptr<Machine> machine_of(pc::MachineKind kind) {
    auto m = std::make_unique<Machine>(kind);
    graphics::select_adapter(*m, false);
    graphics::enter_graphics_mode(*m);
    return m;
}

unsigned pixel(const Machine& m, int x, int y) {
    const auto& g = m.geometry;
    const uint8_t* video = m.pc.video(g.video_segment);
    unsigned p = static_cast<unsigned>(x) + g.picture_origin_x;
    // Four pixels share a byte, the leftmost in the top two bits. With an origin of 0, x 5 is in
    // byte 1 and is shifted down by 4. The cast keeps the offset within 16 bits.
    uint8_t byte = video[static_cast<uint16_t>(g.row_address(static_cast<uint16_t>(y)) + p / 4)];
    return (byte >> (6 - 2 * (p % 4))) & 3;
}

std::vector<uint8_t> picture_pixels(const Machine& m) {
    std::vector<uint8_t> out(280 * 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 280; ++x) out[y * 280 + x] = static_cast<uint8_t>(pixel(m, x, y));
    return out;
}

using Point = std::pair<int, int>;

// The seed points of city c's marker parts.
std::vector<Point> marker_seeds(const rules::CaseData& data, unsigned c) {
    std::vector<Point> seeds;
    size_t at = data.marker_record(c);
    // A record that starts outside the case data yields no seeds.
    if (at >= rules::CaseData::size) return seeds;
    // The first byte holds the number of parts less one. Each part takes three bytes: x modulo
    // 256, a byte whose low bit adds 256, and y. The loop tests the last of the three, so a record
    // that runs off the end is cut to its whole parts.
    unsigned parts = data.bytes[at] + 1u;
    for (unsigned i = 0; i < parts && at + 3 * i + 3 < rules::CaseData::size; ++i) {
        const uint8_t* part = &data.bytes[at + 1 + 3 * i];
        seeds.emplace_back((part[1] & 1) * 256 + part[0], part[2]);
    }
    return seeds;
}

std::string pattern_name(uint8_t pattern) {
    const char* digits = "0123456789ABCDEF";
    return std::string("0x") + digits[pattern >> 4] + digits[pattern & 15];
}

void check_markers(const Bytes& map, const rules::CaseData& data, pc::MachineKind kind, const char* card,
                   std::vector<std::string>& faults) {
    auto m = machine_of(kind);
    m->case_data = data;
    graphics::draw_picture(*m, map);
    // The bare map is saved once and put back before each marker, so a comparison shows the pixels
    // of that marker alone.
    graphics::save_picture_area(*m);
    std::vector<uint8_t> bare = picture_pixels(*m);
    // Remembers which city first painted each map pixel.
    std::map<Point, unsigned> owner;
    for (unsigned c = 0; c < data.city_count(); ++c) {
        std::vector<Point> seeds = marker_seeds(data, c);
        std::string city = "city " + std::to_string(c) + " (marker at";
        for (auto [x, y] : seeds) city += " " + std::to_string(x) + "," + std::to_string(y);
        city += ")";
        for (uint8_t pattern : {rules::marker_destination, rules::marker_current_city}) {
            graphics::restore_picture_area(*m);
            graphics::draw_map_marker(*m, pattern, static_cast<uint8_t>(c));
            std::vector<uint8_t> marked = picture_pixels(*m);
            std::vector<Point> changed;
            for (int i = 0; i < 280 * 160; ++i)
                if (marked[i] != bare[i]) changed.emplace_back(i % 280, i / 280);
            // Pattern 0x32 leaves half of its pixels white, so it changes
            // about half as many.
            size_t wanted = pattern == rules::marker_current_city ? marker_min_pixels / 3 : marker_min_pixels;
            std::string what = std::string(card) + ": " + city + " with pattern " + pattern_name(pattern);
            // Each test that fails ends the work on this city and pattern, so one cause is not
            // reported several times. Such a marker also does not enter the overlap test.
            if (changed.size() < wanted) {
                faults.push_back(what + " paints " + std::to_string(changed.size()) + " pixels, fewer than " +
                                 std::to_string(wanted));
                continue;
            }
            // The reach is measured along x and y separately, which makes it a square around a
            // seed, and being near one of the city's seeds is enough.
            auto near_seed = [&](Point p) {
                return std::any_of(seeds.begin(), seeds.end(), [&](Point s) {
                    return std::abs(p.first - s.first) <= marker_max_reach && std::abs(p.second - s.second) <= marker_max_reach;
                });
            };
            size_t far = static_cast<size_t>(std::count_if(changed.begin(), changed.end(), [&](Point p) { return !near_seed(p); }));
            if (far) {
                faults.push_back(what + " leaks: " + std::to_string(far) + " of its " + std::to_string(changed.size()) +
                                 " pixels lie more than " + std::to_string(marker_max_reach) + " pixels from its seed");
                continue;
            }
            // Picture columns run from 0 to 279 and rows from 0 to 159, so the margin has the same
            // width on all four sides.
            auto at_edge = [](Point p) {
                return p.first < marker_edge_margin || p.first >= 280 - marker_edge_margin ||
                       p.second < marker_edge_margin || p.second >= 160 - marker_edge_margin;
            };
            if (std::any_of(changed.begin(), changed.end(), at_edge)) {
                faults.push_back(what + " reaches the map's edge, where its ring would break the frame");
                continue;
            }
            // Overlap is judged with the destination pattern alone, as the other one leaves many
            // pixels of its region unchanged and could hide a shared area.
            if (pattern != rules::marker_destination) continue;
            for (Point p : changed) {
                // emplace keeps the earlier owner when the pixel is already taken, which is what
                // the comparison needs. One shared pixel is enough for a fault, so the search
                // stops there.
                auto [it, fresh] = owner.emplace(p, c);
                if (!fresh && it->second != c) {
                    faults.push_back(std::string(card) + ": city " + std::to_string(c) + " and city " +
                                     std::to_string(it->second) + " paint the same region of the map");
                    break;
                }
            }
        }
    }
}

// The length of the instruction at `at`, or 0 if it runs past the end.
size_t instruction_length(const Bytes& p, size_t at) {
    static constexpr uint8_t lengths[16] = {1, 3, 1, 2, 1, 2, 2, 3, 3, 3, 3, 2, 3, 2, 3, 0};
    uint8_t op = p[at] >> 4, a = p[at] & 15;
    // Correct as it stands for opcodes 0 to 14; opcode 15 has no fixed length and is worked out
    // below.
    size_t n = lengths[op];
    if (op == 15) {
        if (a == 1 || a == 3) {
            n = 1;
        } else {
            n = 5;
            // When the operands themselves are cut off, n stays 5 and the last line returns 0.
            // Otherwise 4, 2, 9, 0 means 2 cells by 10 rows, so 25 bytes in total. Reversed
            // operands add no data.
            if (a == 0 && at + 5 <= p.size()) {
                int cells = p[at + 1] - p[at + 2], rows = p[at + 3] - p[at + 4] + 1;
                if (cells > 0 && rows > 0) n += static_cast<size_t>(cells * rows);
            }
        }
    }
    return at + n <= p.size() ? n : 0;
}

// What a program draws past the picture's edges, where the game would cut
// it off or draw into the margin: a fill seeded outside the picture, a
// character placed right of x 272 (it is 8 pixels wide), a brush stamp right
// of x 265 (it covers x - 1 to x + 14). One line each, with the point.
std::vector<std::string> edge_faults(const Bytes& p) {
    std::vector<std::string> faults;
    auto at_point = [](unsigned x, unsigned y) { return " at " + std::to_string(x) + "," + std::to_string(y); };
    unsigned text_x = 0, text_y = 0;
    // Stops at the first byte below 0x10, an end or a stop, so what lies behind it is not judged.
    for (size_t at = 0; at < p.size() && p[at] >= 0x10;) {
        size_t n = instruction_length(p, at);
        if (n == 0) break;
        unsigned op = p[at] >> 4;
        unsigned x = n >= 3 ? (p[at] & 1u) * 256 + p[at + 1] : 0, y = n >= 3 ? p[at + 2] : 0;
        if (op == 1) {
            text_x = x;
            text_y = y;
        } else if (op == 3 || op == 5) {
            // A character at 272 ends in column 279 and fits. The position then moves to 280, so a
            // further character without a new textpos is reported.
            if (text_x > 272) faults.push_back("a character" + at_point(text_x, text_y) + " runs past the right edge");
            text_x += 8;
        } else if (op == 12 && x > 265) {
            faults.push_back("a brush stamp" + at_point(x, y) + " runs past the right edge");
        } else if (op == 14 && (x > 279 || y > 159)) {
            faults.push_back("a fill" + at_point(x, y) + " is seeded outside the picture");
        }
        at += n;
    }
    return faults;
}

void stamp_label(Machine& m, const std::string& label) {
    // Uses the bottom text row and cuts the label to 39 characters, one short of the row's 40
    // columns.
    text::set_cursor(m, 24, 0);
    text::print_string(m, label.substr(0, 39).c_str());
}

// Tiles sit on a grey ground with this many pixels between them.
constexpr int sheet_gap = 8;

// The part of the card's screen that the game uses: all of the colour
// adapter's; on the Hercules card the 40 text columns (screen x 40 to 679)
// by the picture and text rows (scan lines 78 to 277), the rest being an
// unused black margin.
pc::Image used_part(const pc::Image& screen, pc::MachineKind machine) {
    if (machine != pc::MachineKind::hercules) return screen;
    pc::Image part;
    part.width = 640;
    part.height = 200;
    part.rgb.resize(static_cast<size_t>(part.width) * part.height * 3);
    for (int y = 0; y < part.height; ++y)
        std::copy_n(&screen.rgb[(static_cast<size_t>(y + 78) * screen.width + 40) * 3], part.width * 3,
                    &part.rgb[static_cast<size_t>(y) * part.width * 3]);
    return part;
}

// Puts the tile into its cell of the sheet, each pixel as a square of
// `scale` by `scale`.
void paste(pc::Image& sheet, const pc::Image& tile, int column, int row, int scale) {
    // The cell size is derived from the tile itself, so the tiles of a sheet must be equally
    // large. A tile 640 wide at scale 1 in column 1 starts at 8 + 648 = 656.
    int width = tile.width * scale, height = tile.height * scale;
    int left = sheet_gap + column * (width + sheet_gap), top = sheet_gap + row * (height + sheet_gap);
    for (int y = 0; y < height; ++y) {
        // The division repeats source rows: at scale 2, rows 0 and 1 both come from row 0. The
        // pixels within a row are repeated the same way.
        const uint8_t* from = &tile.rgb[static_cast<size_t>(y / scale) * tile.width * 3];
        uint8_t* to = &sheet.rgb[(static_cast<size_t>(top + y) * sheet.width + left) * 3];
        for (int x = 0; x < width; ++x) std::copy_n(from + (x / scale) * 3, 3, to + x * 3);
    }
}

}  // namespace

// Gives one program per delay, holding what comes before that delay, and the whole program last.
// Two delays make three stages, and the list is not empty even for an empty program.
std::vector<Bytes> animation_stages(const Bytes& program) {
    std::vector<Bytes> stages;
    for (size_t at = 0; at < program.size();) {
        if (program[at] < 0x10) break;
        size_t n = instruction_length(program, at);
        if (n == 0) break;
        if (program[at] >> 4 == 13) {
            Bytes stage(program.begin(), program.begin() + static_cast<std::ptrdiff_t>(at));
            // The cut removes the program's own end, so one is added to make the stage a complete
            // picture.
            stage.push_back(0x00);
            stages.push_back(std::move(stage));
        }
        at += n;
    }
    stages.push_back(program);
    return stages;
}

std::vector<std::string> check_game_pictures(const std::filesystem::path& folder) {
    std::vector<std::string> faults;
    // The file names with the largest size accepted for them; a file of exactly that size passes.
    const std::pair<const char*, size_t> limits[] = {{"t0", 4096}, {"t1", 500}, {"jj", 6000}, {"mp", 1536}};
    std::optional<Bytes> map;
    for (auto [name, limit] : limits) {
        auto program = read_bytes(folder / name);
        if (!program) {
            faults.push_back(std::string(name) + ": missing");
            continue;
        }
        if (program->size() > limit)
            faults.push_back(std::string(name) + ": " + std::to_string(program->size()) + " bytes, more than the " +
                             std::to_string(limit) + " the game reads");
        if (auto fault = missing_end(*program)) faults.push_back(std::string(name) + ": " + *fault);
        for (const auto& fault : edge_faults(*program)) faults.push_back(std::string(name) + ": " + fault);
        if (std::string(name) == "jj") map = program;
    }

    auto g0 = read_bytes(folder / "g0");
    if (!g0) {
        faults.push_back("g0: missing");
        return faults;
    }
    rules::CaseData data;
    // The checks below compare pictures with the case data, so without usable data the faults
    // found so far are returned.
    if (auto fault = load_case_data(*g0, data)) {
        faults.push_back("g0: " + *fault);
        return faults;
    }

    if (auto ra = read_bytes(folder / "ra")) {
        std::map<int, Bytes> pictures = ra_pictures(*ra, faults);
        for (const auto& [n, picture] : pictures) {
            std::string which = "ra picture " + std::to_string(n);
            if (picture.size() > graphics::site_picture_limit)
                faults.push_back(which + ": " + std::to_string(picture.size()) + " bytes, more than 4096");
            if (auto fault = missing_end(picture)) faults.push_back(which + ": " + *fault);
            for (const auto& fault : edge_faults(picture)) faults.push_back(which + ": " + fault);
        }
        std::set<int> used;
        for (unsigned c = 0; c < data.city_count(); ++c)
            for (unsigned s = 0; s <= data.site_last(c); ++s) used.insert(data.site_code(3 * c + s));
        for (int code : used) {
            auto it = pictures.find(code);
            // A picture of one end instruction is the empty filler of a number left out.
            if (it == pictures.end() || it->second.size() < 2)
                faults.push_back("ra: no picture for site code " + std::to_string(code) + ", which the case data uses");
        }
    } else {
        faults.push_back("ra: missing");
    }

    // Markers are tried only on a map that ends properly and is within its limit; its other faults
    // are already in the list.
    if (map && !missing_end(*map) && map->size() <= 6000) {
        check_markers(*map, data, pc::MachineKind::cga, "colour adapter", faults);
        check_markers(*map, data, pc::MachineKind::hercules, "Hercules card", faults);
    }
    return faults;
}

bool write_contact_sheet(const std::filesystem::path& folder, const std::filesystem::path& png,
                         const SheetOptions& options, std::string& error) {
    std::map<std::string, Bytes> files;
    // The files are read before anything is drawn, so a missing one ends the call with its path in
    // the error and no image written.
    for (const char* name : {"t0", "t1", "jj", "mp", "ra", "g0"}) {
        auto bytes = read_bytes(folder / name);
        if (!bytes) {
            error = (folder / name).string() + ": cannot read the file";
            return false;
        }
        files[name] = *bytes;
    }
    rules::CaseData data;
    if (auto fault = load_case_data(files["g0"], data)) {
        error = "g0: " + *fault;
        return false;
    }
    std::vector<std::string> ra_faults;
    std::map<int, Bytes> sites = ra_pictures(files["ra"], ra_faults);
    const Bytes& map = files["jj"];
    const Bytes& overlay = files["mp"];

    std::vector<pc::Image> tiles;
    // The label is printed after the drawing, so the picture cannot cover it. The case data is set
    // before, as the marker drawing depends on it.
    auto tile = [&](const std::string& label, auto&& draw) {
        auto m = machine_of(options.machine);
        m->pc.files().set_folder(folder);
        m->case_data = data;
        draw(*m);
        stamp_label(*m, label);
        tiles.push_back(used_part(pc::displayed_image(m->pc), options.machine));
    };

    std::vector<Bytes> stages = animation_stages(files["t1"]);
    tile("t0", [&](Machine& m) { startup::show_title(m); });
    // The last stage, the whole program, gets no tile, so a t1 without delays adds none. Each
    // stage starts again from the beginning of t1, so it is drawn over a fresh title.
    for (size_t i = 0; i + 1 < stages.size(); ++i)
        tile("t1 step " + std::to_string(i + 1), [&](Machine& m) {
            startup::show_title(m);
            graphics::draw_picture(m, stages[i]);
        });
    tile("jj", [&](Machine& m) { graphics::draw_picture(m, map); });
    for (uint8_t pattern : {rules::marker_current_city, rules::marker_destination})
        tile("jj, every marker " + pattern_name(pattern), [&](Machine& m) {
            graphics::draw_picture(m, map);
            for (unsigned c = 0; c < data.city_count(); ++c) graphics::draw_map_marker(m, pattern, static_cast<uint8_t>(c));
        });
    tile("mp on white", [&](Machine& m) {
        // A small program that picks pattern 0, paints the window with it and ends, which gives
        // the overlay its white ground.
        graphics::draw_picture(m, Bytes{0x60, 0x00, 0xF3, 0x00});
        graphics::draw_picture(m, overlay);
    });
    tile("mp on black", [&](Machine& m) { graphics::draw_picture(m, overlay); });
    for (const auto& site : sites) {
        const auto& n = site.first;  // named, not bound: lambdas below capture them
        const auto& picture = site.second;
        // An empty entry or a lone end instruction has nothing to show.
        if (picture.size() < 2) continue;
        tile("ra " + std::to_string(n), [&](Machine& m) { graphics::draw_picture(m, picture); });
        if (options.overlay)
            tile("ra " + std::to_string(n) + " with mp", [&](Machine& m) {
                graphics::draw_picture(m, picture);
                graphics::draw_picture(m, overlay);
            });
    }

    // Both values are brought into range rather than refused; at least one column also keeps the
    // divisions below from dividing by zero.
    int columns = std::max(1, options.columns);
    int scale = std::clamp(options.scale, 1, max_sheet_scale);
    // Rounds up so that a partly filled last row is counted: 10 tiles in 4 columns need 3 rows.
    int rows = static_cast<int>((tiles.size() + columns - 1) / columns);
    pc::Image sheet;
    // The title tile is added unconditionally, so front() exists, and its size stands for the
    // others because they come from the same kind of machine. There is a gap on both sides of
    // every column.
    sheet.width = sheet_gap + (tiles.front().width * scale + sheet_gap) * columns;
    sheet.height = sheet_gap + (tiles.front().height * scale + sheet_gap) * rows;
    sheet.rgb.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 0x40);
    // Fills the sheet row by row from the left; cells left over in the last row keep the grey
    // ground.
    for (size_t i = 0; i < tiles.size(); ++i)
        paste(sheet, tiles[i], static_cast<int>(i % columns), static_cast<int>(i / columns), scale);
    if (!support::write_png(sheet, png)) {
        error = png.string() + ": cannot write the image";
        return false;
    }
    return true;
}

}  // namespace picture_tool
