// The terms a shared game's hello gives, which every guest must share with
// the host (docs/relay.md).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netplay {

// "program=VERSION data=HASH". HASH is the start of the SHA-256 of the named
// data files (for each: "NAME SIZE\n", then its bytes; a missing file counts
// as empty), so that two installations of other data never play one game.
// Name the game's data only, never the player's files: those travel in the
// stream. The browser edition gets its terms from this function too, when
// the native build runs hideout-web-terms on the data it made. Nothing, with
// `why`, when the program's network module, which hashes, cannot be had.
std::optional<std::string> program_terms(std::string_view version, const std::filesystem::path& data_folder,
                                         const std::vector<std::string>& data_names, std::string* why);

}  // namespace netplay
