#include "host/screen_capture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "startup/machine.h"
#include "text/console_font.h"

namespace host {

namespace {

bool hercules_card(const Machine& m) { return m.pc.kind() == pc::MachineKind::hercules || m.pc.kind() == pc::MachineKind::mda; }

// The colour adapter's palette 1 at low intensity on a black background.
constexpr uint8_t cga_palette1[4][3] = {{0x00, 0x00, 0x00}, {0x00, 0xAA, 0xAA}, {0xAA, 0x00, 0xAA}, {0xAA, 0xAA, 0xAA}};
constexpr uint8_t mono_lit[3] = {0xE8, 0xE8, 0xE0};

}  // namespace

std::array<std::string, 25> screen_text(const Machine& m) {
    std::array<std::string, 25> rows;
    const auto& g = m.geometry;
    const uint8_t* video = m.pc.video(g.video_segment);
    for (unsigned r = 0; r < 25; ++r) {
        std::string& row = rows[r];
        for (unsigned c = 0; c < 40; ++c) {
            uint8_t cell[16];
            uint16_t column = static_cast<uint16_t>(2 * c + g.text_column_origin);
            for (unsigned i = 0; i < 8; ++i) {
                uint16_t line = g.row_address(static_cast<uint16_t>(8 * r + i));
                cell[2 * i] = video[static_cast<uint16_t>(line + column)];
                cell[2 * i + 1] = video[static_cast<uint16_t>(line + column + 1)];
            }
            char ch = '?';
            bool blank = std::all_of(cell, cell + 16, [](uint8_t b) { return b == 0; });
            if (blank) {
                ch = ' ';
            } else {
                for (unsigned gl = 1; gl < 95; ++gl) {
                    if (std::memcmp(cell, text::console_font[gl].data(), 16) == 0) {
                        ch = static_cast<char>(0x20 + gl);
                        break;
                    }
                }
            }
            row.push_back(ch);
        }
    }
    return rows;
}

std::string screen_text_joined(const Machine& m) {
    std::string out;
    for (auto row : screen_text(m)) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        out += row;
        out += '\n';
    }
    return out;
}

Image displayed_image(const Machine& m) {
    Image img;
    if (hercules_card(m)) {
        img.width = 720;
        img.height = 348;
        img.rgb.assign(static_cast<size_t>(img.width) * img.height * 3, 0);
        if (!m.pc.hercules_graphics_shown()) return img;
        const uint8_t* video = m.pc.video(pc::Pc::hercules_segment);
        const auto& rows = graphics::row_tables().hercules;
        for (int s = 0; s < img.height; ++s) {
            for (int x = 0; x < img.width; ++x) {
                uint8_t byte = video[rows[s] + x / 8];
                if (byte & (0x80 >> (x % 8))) std::memcpy(&img.rgb[(static_cast<size_t>(s) * img.width + x) * 3], mono_lit, 3);
            }
        }
        return img;
    }
    img.width = 320;
    img.height = 200;
    img.rgb.assign(static_cast<size_t>(img.width) * img.height * 3, 0);
    if (m.pc.current_video_mode() != 4) return img;
    const uint8_t* video = m.pc.video(pc::Pc::colour_segment);
    const auto& rows = graphics::row_tables().colour;
    for (int s = 0; s < img.height; ++s) {
        for (int x = 0; x < img.width; ++x) {
            uint8_t byte = video[rows[s] + x / 4];
            unsigned value = (byte >> (6 - 2 * (x % 4))) & 3;
            const uint8_t* colour = value == 0 ? cga_palette1[0] : cga_palette1[value];
            std::memcpy(&img.rgb[(static_cast<size_t>(s) * img.width + x) * 3], colour, 3);
        }
    }
    return img;
}

bool write_png(const Image& image, const std::filesystem::path& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(&image.rgb[static_cast<size_t>(y) * image.width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

bool write_vram(const Machine& m, const std::filesystem::path& path) {
    bool herc = hercules_card(m);
    const uint8_t* video = m.pc.video(herc ? pc::Pc::hercules_segment : pc::Pc::colour_segment);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(video),
              static_cast<std::streamsize>(herc ? pc::Pc::hercules_bytes : pc::Pc::colour_bytes));
    return static_cast<bool>(out);
}

bool write_text_file(const std::string& text, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace host
