// What the program's entry tells the layers below about this game: the F1
// page, the notice for each of the player's files when it is written, and
// the line that says the player's files cannot be kept. The window, the PC's
// DOS files and the other front ends take these as they are given.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace app {

// The F1 page: up to 40 columns and 25 rows of text, every key of the game
// and of the window, what the screens are for and how scoring works.
const std::vector<std::string>& help_page();

// The notice for a moment after the game wrote one of its files ("g1" to
// "g3", "hs"), or nothing for files the player need not hear of.
std::string notice_for_saved_file(std::string_view name);

// The notice after a store of one of its files failed:
// "Could not save slot 1: read-only file".
std::string notice_for_unsaved_file(std::string_view name, std::string_view reason);

// Said once on standard error when the player's folder cannot be made or
// written, with `why`.
std::string saves_lost_line(const std::string& why);

}  // namespace app
