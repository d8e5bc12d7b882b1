// The data compiler's whole run: the world's sources in, the built files out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tools/world_sources/diagnostics.h"
#include "tools/world_compiler/world_image.h"

namespace data_tools {

// Whether the texts are laid out on the game's screens (screen_layout.h)
// and the content is checked for a fair hunt (world_content.h). The game's
// world always is; a test world whose texts serve the tests rather than the
// screens and the players may skip both.
enum class LayoutCheck { on, off };

// Reads, checks and builds the world under `folder`. Returns the images
// only when nothing is wrong; otherwise `diagnostics` says what is.
std::optional<WorldImages> compile_world(const std::filesystem::path& folder, Diagnostics& diagnostics,
                                         LayoutCheck layout = LayoutCheck::on);

// The resident store as C++ source that defines hideout_resident_store and
// hideout_resident_store_size.
std::string resident_store_source(const std::vector<uint8_t>& store);
// Its header, resident_store.h, which the source includes from its own folder.
std::string resident_store_header();

}  // namespace data_tools
