// Reviewing the pictures of a built game folder: the checks the build makes
// on them, and a contact sheet that shows them all in one image.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "tools/picture_tool/picture_assembly.h"

namespace picture_tool {

// The fewest pixels a city's map marker must paint, and how far from its
// seed point the paint may reach, so that a marker shows as a clear dot of
// its own and never floods the land, the sea or a neighbour.
constexpr size_t marker_min_pixels = 30;
constexpr int marker_max_reach = 8;
// A marker keeps this many pixels from the picture's edges: its ring then
// lies inside the map's frame.
constexpr int marker_edge_margin = 2;

// The problems with the pictures of a game folder, one line each; empty when
// all is well:
// - "t0", "t1", "jj" and "mp" keep to the sizes the game reads (4096, 500,
//   6000, 1536 bytes) and end with an end instruction;
// - every picture of "ra" keeps to 4096 bytes and ends with one, and every
//   site code that the case data "g0" uses has a picture there;
// - no picture seeds a fill outside the picture area or puts a character or
//   a brush stamp where it would run past the picture's right edge;
// - on the colour adapter and on the Hercules card, each city's marker, with
//   either marker pattern, paints at least marker_min_pixels of the map
//   within marker_max_reach of its seed points and marker_edge_margin or
//   more from the picture's edges, and no two cities share painted pixels.
std::vector<std::string> check_game_pictures(const std::filesystem::path& folder);

// Program prefixes that show an animation's stages: the program cut before
// each delay instruction, and the whole program, each ended by an end
// instruction.
std::vector<Bytes> animation_stages(const Bytes& program);

constexpr int max_sheet_scale = 4;

struct SheetOptions {
    pc::MachineKind machine = pc::MachineKind::cga;
    int columns = 4;
    int scale = 1;  // each screen pixel as a square of scale by scale (1 to max_sheet_scale)
    bool overlay = false;  // add each site picture with the overlay over it
};

// Renders every picture of the folder, each on a screen of its own with its
// name in the text window, into one PNG (of the Hercules card's screen, the
// part the game uses: its 40 text columns by 200 rows): the title with the stages of its
// animation, the map bare and with every marker of either kind, the overlay
// on white and on black, and the site pictures by number. False with the
// reason in `error` if a file is missing or the image cannot be written.
bool write_contact_sheet(const std::filesystem::path& folder, const std::filesystem::path& png,
                         const SheetOptions& options, std::string& error);

}  // namespace picture_tool
