#include "support/screen_capture.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

// Writes a file whole or not at all: into a fresh file beside it, renamed
// over it once complete, so that a failure (a full disk) leaves no part-written
// or empty file and an older file at the name as it was. Where the path is
// no regular file (a device, a pipe), `write` writes to it directly.
template <class Write>
bool write_whole(const std::filesystem::path& path, Write write) {
    std::error_code ec;
    auto status = std::filesystem::status(path, ec);
    bool elsewhere = std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec));
    if (elsewhere || (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))) return write(path);
    std::string temporary = (path.parent_path() / ("." + path.filename().string() + "-XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return write(path);  // no room for a second name beside it: as before
    ::close(fd);
    bool ok = write(std::filesystem::path(temporary));
    // A new file gets the usual mode, not mkstemp's private one.
    if (ok && !std::filesystem::exists(status)) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ok = ::chmod(temporary.c_str(), 0666 & ~mask) == 0;
    } else if (ok) {
        ok = ::chmod(temporary.c_str(), static_cast<mode_t>(status.permissions())) == 0;
    }
    ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

bool write_png_file(const pc::Image& image, const std::filesystem::path& path) {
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

bool write_bytes(const char* bytes, size_t size, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes, static_cast<std::streamsize>(size));
    out.close();  // the last bytes reach the file here, or fail to
    return !out.fail();
}

}  // namespace

bool write_png(const pc::Image& image, const std::filesystem::path& path) {
    return write_whole(path, [&](const std::filesystem::path& to) { return write_png_file(image, to); });
}

bool write_vram(const pc::Pc& pc, const std::filesystem::path& path) {
    auto memory = pc::displayed_memory(pc);
    return write_whole(path, [&](const std::filesystem::path& to) {
        return write_bytes(reinterpret_cast<const char*>(memory.data()), memory.size(), to);
    });
}

bool write_text_file(const std::string& text, const std::filesystem::path& path) {
    return write_whole(path, [&](const std::filesystem::path& to) { return write_bytes(text.data(), text.size(), to); });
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
