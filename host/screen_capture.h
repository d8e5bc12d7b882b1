// Reading the screen back out of video memory: the text grid, the picture as
// the card displays it, PNG files of it, and raw video memory dumps.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Machine;

namespace host {

// The 25 rows of 40 characters, each cell matched exactly against the
// console font: a blank cell is a space, a cell that matches nothing is '?'.
std::array<std::string, 25> screen_text(const Machine& m);
std::string screen_text_joined(const Machine& m);  // rows ended by '\n', trailing spaces trimmed

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3
};

// The picture as the card shows it, at the card's own resolution: 320 by 200
// for the colour adapter, 720 by 348 for the Hercules card.
Image displayed_image(const Machine& m);

bool write_png(const Image& image, const std::filesystem::path& path);
// The card's video memory: 16384 bytes (colour adapter) or 32768 (Hercules).
bool write_vram(const Machine& m, const std::filesystem::path& path);
bool write_text_file(const std::string& text, const std::filesystem::path& path);

}  // namespace host
