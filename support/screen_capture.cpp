#include "support/screen_capture.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "graphics/display_geometry.h"
#include "pc/pc.h"
#include "text/console_font.h"

namespace support {

std::array<std::string, 25> screen_text(const pc::Pc& pc) {
    std::array<std::string, 25> rows;
    // The text grid lies where the console writes it on the card this PC has.
    const graphics::DisplayGeometry g =
        pc::monochrome_card(pc.kind()) ? graphics::hercules_geometry() : graphics::colour_geometry();
    const uint8_t* video = pc.video(g.video_segment);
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

std::string screen_text_joined(const pc::Pc& pc) {
    std::string out;
    for (auto row : screen_text(pc)) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        out += row;
        out += '\n';
    }
    return out;
}

bool write_png(const pc::Image& image, const std::filesystem::path& path) {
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

bool write_vram(const pc::Pc& pc, const std::filesystem::path& path) {
    auto memory = pc::displayed_memory(pc);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(memory.data()), static_cast<std::streamsize>(memory.size()));
    out.close();  // the last bytes reach the file here, or fail to
    return !out.fail();
}

bool write_text_file(const std::string& text, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return !out.fail();
}

std::optional<std::filesystem::path> write_captures(const pc::Pc& pc, const CaptureFiles& files) {
    std::optional<std::filesystem::path> failed;
    auto note = [&](bool ok, const std::filesystem::path& path) {
        if (!ok && !failed) failed = path;
    };
    if (files.screen_text) note(write_text_file(screen_text_joined(pc), *files.screen_text), *files.screen_text);
    if (files.screenshot) note(write_png(pc::displayed_image(pc), *files.screenshot), *files.screenshot);
    if (files.vram) note(write_vram(pc, *files.vram), *files.vram);
    return failed;
}

std::optional<std::filesystem::path> write_dump(const pc::Pc& pc, const std::string& path) {
    std::filesystem::path text = path + ".txt", picture = path + ".png";
    if (!write_text_file(screen_text_joined(pc), text)) return text;
    if (!write_png(pc::displayed_image(pc), picture)) return picture;
    return std::nullopt;
}

}  // namespace support
