/*
 * Packs numbered picture programs into one indexed file, and draws programs on a fresh machine to
 * make images. read_ra_list gives the path for each number; its caller loads those files and
 * passes their bytes to build_ra under such numbers. render and rendered_image keep one order:
 * select the adapter, enter graphics mode, then draw. icon_from needs no machine, only a finished
 * image. Bad input throws AssemblyError, while a failed write makes render return false.
 */
#include "tools/picture_tool/picture_tool.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "graphics/display_geometry.h"
#include "graphics/picture.h"
#include "graphics/picture_files.h"
#include "support/screen_capture.h"
#include "machine/machine.h"

namespace picture_tool {

// Each index entry holds the offset where its picture starts, and the last holds the file's size,
// so picture n ends where entry n + 1 points. Pictures 0 and 2 of 10 and 5 bytes give a 16-byte
// index with the offsets 16, 26, 27 and 32; the absent picture 1 is a single zero byte. An empty
// map gives one entry, holding 4.
Bytes build_ra(const std::map<int, Bytes>& pictures) {
    int count = pictures.empty() ? 0 : pictures.rbegin()->first + 1;
    for (const auto& [n, program] : pictures) {
        std::string which = "picture " + std::to_string(n);
        if (n < 0 || n >= graphics::site_picture_count) throw AssemblyError(which + ": picture numbers are 0 to 63");
        if (program.size() > graphics::site_picture_limit)
            throw AssemblyError(which + ": " + std::to_string(program.size()) + " bytes, more than 4096");
        if (auto fault = missing_end(program)) throw AssemblyError(which + ": " + *fault);
    }
    Bytes file(4 * (static_cast<size_t>(count) + 1), 0);
    // Stores the offset low byte first, indexing the vector afresh because the appends below can
    // move its storage.
    auto put = [&](int n, size_t offset) {
        for (int i = 0; i < 4; ++i) file[4 * n + i] = static_cast<uint8_t>(offset >> (8 * i));
    };
    for (int n = 0; n < count; ++n) {
        put(n, file.size());
        auto it = pictures.find(n);
        if (it != pictures.end())
            file.insert(file.end(), it->second.begin(), it->second.end());
        else
            file.push_back(0x00);
    }
    put(count, file.size());
    return file;
}

std::map<int, std::filesystem::path> read_ra_list(const std::filesystem::path& list) {
    std::ifstream in(list);
    if (!in) throw AssemblyError(list.string() + ": cannot read the file");
    std::map<int, std::filesystem::path> out;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        auto where = list.string() + ":" + std::to_string(number) + ": ";
        if (auto c = line.find(';'); c != std::string::npos) line.erase(c);
        // Separators become spaces before the line is split, so a file name cannot hold a space,
        // '=' or ';'.
        for (char& ch : line)
            if (ch == '=' || ch == '\t' || ch == '\r') ch = ' ';
        std::istringstream words(line);
        std::string n_text, file, extra;
        if (!(words >> n_text)) continue;
        if (!(words >> file) || (words >> extra)) throw AssemblyError(where + "expected a picture number and a file");
        int n;
        try {
            size_t used = 0;
            // Base 0 lets the prefix choose the base: 0x10 is 16 and 010 is 8. stoi stops quietly
            // at a stray character, so the length test is what refuses "3x".
            n = std::stoi(n_text, &used, 0);
            if (used != n_text.size()) throw std::invalid_argument(n_text);
        } catch (const std::exception&) {
            throw AssemblyError(where + "not a picture number: " + n_text);
        }
        if (n < 0 || n > 63) throw AssemblyError(where + "picture numbers are 0 to 63");
        if (out.count(n)) throw AssemblyError(where + "picture " + std::to_string(n) + " is named twice");
        out[n] = list.parent_path() / file;
    }
    return out;
}

pc::Image rendered_image(const Bytes& program, pc::MachineKind machine) {
    Machine m(machine);
    graphics::select_adapter(m, false);
    graphics::enter_graphics_mode(m);
    graphics::draw_picture(m, program);
    return pc::displayed_image(m.pc);
}

pc::Image icon_from(const pc::Image& screen, int centre_x, int centre_y, int span, int size) {
    if (size < 1 || size > 1024) throw AssemblyError("the icon size must be 1 to 1024, not " + std::to_string(size));
    if (span < 1 || span > 1024) throw AssemblyError("the span must be 1 to 1024, not " + std::to_string(span));
    // Magnify by a whole number, or shrink by averaging whole blocks.
    int magnify = size >= span ? size / span : 1;
    // Rounded up so that the blocks cover the whole span: 100 pixels into 32 gives blocks of 4 and
    // a square of 128. It is at least 2 when shrinking, so shrink == 1 below means magnifying.
    int shrink = size >= span ? 1 : (span + size - 1) / size;
    // For size 64 and span 20, magnify is 3 and side 22; the 66 magnified pixels then lose 1 at
    // either edge.
    int side = size >= span ? (size + magnify - 1) / magnify : size * shrink;  // screen pixels across
    if (side > screen.width || side > screen.height)
        throw AssemblyError("the image is " + std::to_string(screen.width) + " by " + std::to_string(screen.height) +
                            ", too small for a square of " + std::to_string(side));
    // The size test above keeps the upper bound from falling below 0, which std::clamp requires.
    int left = std::clamp(centre_x - side / 2, 0, screen.width - side);
    int top = std::clamp(centre_y - side / 2, 0, screen.height - side);
    // A magnified square may be a few pixels larger than the icon: trim its
    // edges evenly.
    int trim = (side * magnify - size) / 2;

    pc::Image icon;
    icon.width = icon.height = size;
    icon.rgb.resize(static_cast<size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int sum[3] = {0, 0, 0};
            for (int dy = 0; dy < shrink; ++dy) {
                for (int dx = 0; dx < shrink; ++dx) {
                    int sx = left + (shrink == 1 ? (x + trim) / magnify : x * shrink + dx);
                    int sy = top + (shrink == 1 ? (y + trim) / magnify : y * shrink + dy);
                    const uint8_t* p = &screen.rgb[(static_cast<size_t>(sy) * screen.width + sx) * 3];
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            }
            uint8_t* q = &icon.rgb[(static_cast<size_t>(y) * size + x) * 3];
            int blocks = shrink * shrink;
            // Adding half the block count rounds to nearest: a sum of 10 over 4 pixels gives 3,
            // not 2.
            for (int c = 0; c < 3; ++c) q[c] = static_cast<uint8_t>((sum[c] + blocks / 2) / blocks);
        }
    }
    return icon;
}

bool render(const Bytes& program, const RenderOptions& options) {
    Machine m(options.machine);  // no host: delays do not wait
    graphics::select_adapter(m, false);
    graphics::enter_graphics_mode(m);
    if (options.white) {
        uint8_t* video = m.pc.video(m.geometry.video_segment);
        // Counted in bytes of four pixels, so the 70 bytes filled in each row span 280 pixels.
        uint16_t first = static_cast<uint16_t>(m.geometry.picture_origin_x / 4);
        for (uint16_t y = 0; y < 160; ++y)
            for (uint16_t c = first; c < first + 70; ++c) video[static_cast<uint16_t>(m.geometry.row_address(y) + c)] = 0xFF;
    }
    if (options.base) graphics::draw_picture(m, *options.base);
    graphics::draw_picture(m, program);
    bool ok = true;
    // The write stands before "&& ok" so that a failed PNG does not keep the second file from
    // being written.
    if (options.png) ok = support::write_png(pc::displayed_image(m.pc), *options.png) && ok;
    if (options.vram) ok = support::write_vram(m.pc, *options.vram) && ok;
    return ok;
}

}  // namespace picture_tool
