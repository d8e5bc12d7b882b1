// The picture tool's other commands: building the indexed "ra" file and
// rendering a picture as the game draws it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "support/screen_capture.h"
#include "tools/picture_tool/picture_assembly.h"
#include "pc/pc.h"

namespace picture_tool {

// The "ra" file of the pictures by number: an index of one more entry than
// pictures (numbers left out hold an empty picture), then the pictures.
// Throws AssemblyError for numbers above 63, pictures over 4096 bytes and
// pictures without an end instruction.
Bytes build_ra(const std::map<int, Bytes>& pictures);

// Reads a list file: "N FILE" or "N = FILE" a line, ';' comments, paths
// relative to the list file.
std::map<int, std::filesystem::path> read_ra_list(const std::filesystem::path& list);

struct RenderOptions {
    pc::MachineKind machine = pc::MachineKind::cga;
    bool white = false;
    std::optional<Bytes> base;
    std::optional<std::filesystem::path> png;
    std::optional<std::filesystem::path> vram;
};

// Draws the program on a fresh machine of that kind and writes the files
// asked for; false if one cannot be written.
bool render(const Bytes& program, const RenderOptions& options);

// The screen as the card shows it after drawing the program on a fresh
// machine of that kind.
pc::Image rendered_image(const Bytes& program, pc::MachineKind machine);

// A square icon of size by size pixels cut from a screen image: the square of
// side span centred on (centre_x, centre_y), moved inside the image where it
// would stick out. Pixels stay sharp: a size of at least span shows a
// slightly larger square magnified by a whole number (each screen pixel a
// block of equal pixels); a smaller size averages whole blocks of screen
// pixels. Throws AssemblyError when the size or the span is not 1 to 1024, or
// the image is smaller than the square the icon needs.
pc::Image icon_from(const pc::Image& screen, int centre_x, int centre_y, int span, int size);

}  // namespace picture_tool
