// The whole machine: the PC stand-in and every record of the game, owned by
// one object so that a test can make a fresh one. This folder holds only the
// records and what they hold at power-on (the colour pattern tables, the
// built-in high scores, the game's file list); the functions over them live
// in their subsystems, and nothing is global but constant tables:
//   graphics_records.h   geometry, the pen and window, patterns, picture memory  graphics/
//   picture_memo_records.h  drawings of stored pictures done before               graphics/
//   text_records.h       the console's cursor, the line buffer, message state    text/
//   file_records.h       the one file request, the game's file list              files/
//   game_records.h       GameState (the 484 bytes of a save), CaseData ("g0")    rules/
//   rules_records.h      the working values of a turn                            rules/
//   high_score_records.h the high-score tables, in the layout of "hs"            rules/
#pragma once

#include <cstdint>
#include <span>

#include "machine/file_records.h"
#include "machine/game_records.h"
#include "machine/graphics_records.h"
#include "machine/picture_memo_records.h"
#include "machine/rules_records.h"
#include "machine/text_records.h"
#include "pc/pc.h"

struct Machine {
    explicit Machine(pc::MachineKind kind = pc::MachineKind::cga, pc::Host* host = nullptr);

    pc::Pc pc;

    graphics::DisplayGeometry geometry;
    graphics::PatternTables patterns;
    graphics::PictureState picture;
    graphics::PictureMemory pictures;
    graphics::PictureMemo picture_memo;

    text::Console console;
    text::LineBuffer line;
    text::MessageState messages;

    files::FileRequest file_request;

    rules::CaseData case_data;
    rules::GameState game{};
    rules::RulesState rules;
    uint16_t random_state = 0;

    // The resident message store carried by the program (messages 0x200 up).
    std::span<const uint8_t> resident_store;
};
