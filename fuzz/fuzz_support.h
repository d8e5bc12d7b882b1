// Shared by the fuzz targets: a scratch folder holding the game's data
// files, and whole runs of the headless program in this process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace fuzzing {

// A folder of this process with a copy of the built game's data files; the
// files a run writes (saves, high scores) are removed before each run.
const std::filesystem::path& game_folder();
void put_file(const std::string& name, std::span<const uint8_t> bytes);
void remove_file(const std::string& name);

// Runs the whole program on the game folder with the key script, to the
// end of the script; returns its exit status.
int run_game(const std::string& keys, pc::MachineKind kind = pc::MachineKind::cga);

// A machine on the game folder, without a keyboard, in graphics mode.
std::unique_ptr<Machine> graphics_machine(pc::MachineKind kind);

// Keys for a stretch of play chosen by input bytes: each byte picks one of
// the keys the game's screens answer to.
std::string keys_from(std::span<const uint8_t> bytes);

}  // namespace fuzzing
