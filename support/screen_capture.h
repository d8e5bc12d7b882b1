// Reading the screen back for tests, tools and the headless front end: the
// text grid, PNG files of the displayed picture, and raw video memory dumps.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>

#include "pc/display.h"

namespace pc {
class Pc;
}

namespace support {

// The 25 rows of 40 characters on the chosen card's screen, each cell
// matched exactly against the console font: a blank cell is a space, a cell
// that matches nothing is '?'.
std::array<std::string, 25> screen_text(const pc::Pc& pc);
std::string screen_text_joined(const pc::Pc& pc);  // rows ended by '\n', trailing spaces trimmed

bool write_png(const pc::Image& image, const std::filesystem::path& path);
// The card's video memory: 16384 bytes (colour adapter) or 32768 (Hercules).
bool write_vram(const pc::Pc& pc, const std::filesystem::path& path);
bool write_text_file(const std::string& text, const std::filesystem::path& path);

// The files a headless run writes when its key script ends.
struct CaptureFiles {
    std::optional<std::filesystem::path> screen_text;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> vram;
};

// Writes the files asked for, as the screen is now; the first file that
// could not be written, if any.
std::optional<std::filesystem::path> write_captures(const pc::Pc& pc, const CaptureFiles& files);
// Writes PATH.txt (the text grid) and PATH.png (the picture); the file that
// could not be written, if any.
std::optional<std::filesystem::path> write_dump(const pc::Pc& pc, const std::string& path);

}  // namespace support
