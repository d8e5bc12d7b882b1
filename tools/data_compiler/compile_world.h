// The data compiler's whole run: the world's sources in, the built files out.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tools/data_compiler/diagnostics.h"
#include "tools/data_compiler/world_image.h"

namespace data_tools {

// Reads, checks and builds the world under `folder`. Returns the images
// only when nothing is wrong; otherwise `diagnostics` says what is.
std::optional<WorldImages> compile_world(const std::filesystem::path& folder, Diagnostics& diagnostics);

// The resident store as C++ source that defines hideout_resident_store and
// hideout_resident_store_size.
std::string resident_store_source(const std::vector<uint8_t>& store);

}  // namespace data_tools
