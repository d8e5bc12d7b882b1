// Saving and restoring: a game is kept whole, as the 484 bytes of its
// GameState, in one of the slots "g1", "g2" and "g3".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct Machine;

namespace rules {

struct CaseData;
struct GameState;

class ScreenText;

// What the slot prompt prints in the cleared text window under its heading
// (`question`): the save's or the restore's.
void slot_prompt_text(Machine& m, ScreenText& out, uint16_t question);

// Asks for a slot and saves into it; Escape cancels.
void save_prompt(Machine& m);

enum class RestoreResult { restored, cancelled };
// Asks for a slot and loads it: the first 484 bytes of the slot's file. A
// missing slot, a file shorter than a record, or a record no game reaches
// changes nothing and counts as cancelled.
RestoreResult restore_prompt(Machine& m);

// What no game with this case data and these landmark records (the bytes of
// "xa") leaves in the record (a value out of its range, a landmark that is
// not its city's, or fields that do not agree with each other), or nothing.
std::optional<std::string> game_state_fault(const GameState& g, const CaseData& data,
                                            std::span<const uint8_t> landmarks);
// The same check against the loaded case data and the landmark file on disk.
std::optional<std::string> saved_game_fault(Machine& m, const GameState& g);

}  // namespace rules
