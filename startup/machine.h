// The whole machine: the PC stand-in and every record of the game, owned by
// one object so that a test can make a fresh one.
#pragma once

#include <cstdint>
#include <span>

#include "files/file_request.h"
#include "graphics/display_geometry.h"
#include "graphics/patterns.h"
#include "graphics/picture_files.h"
#include "graphics/picture_state.h"
#include "pc/pc.h"
#include "rules/game_records.h"
#include "rules/rules_state.h"
#include "text/console.h"
#include "text/keyboard.h"
#include "text/messages.h"

struct Machine {
    explicit Machine(pc::MachineKind kind = pc::MachineKind::cga, pc::Host* host = nullptr);

    pc::Pc pc;

    graphics::DisplayGeometry geometry;
    graphics::PatternTables patterns;
    graphics::PictureState picture;
    graphics::PictureMemory pictures;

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
