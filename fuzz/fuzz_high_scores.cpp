// "hs", the high-score tables: read at the end of a game of each mode, the
// results entered, the file stored and the tables shown. A file that is not
// a table is kept, byte for byte, as "hs.bad".
#include <cstring>
#include <fstream>
#include <iterator>

#include "fuzz_support.h"
#include "host/headless_host.h"
#include "machine/high_score_records.h"
#include "rules/high_scores.h"

namespace {

std::vector<uint8_t> read_back(const char* name) {
    std::ifstream in(fuzzing::game_folder() / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> input(data, data + size);
    for (uint16_t mode : {rules::mode_solo, rules::mode_team, rules::mode_competitive}) {
        fuzzing::remove_file("hs.bad");
        fuzzing::put_file("hs", input);
        host::HeadlessHost host(pc::parse_key_script("k"));
        Machine m(pc::MachineKind::cga, &host);
        m.pc.files().set_folder(fuzzing::game_folder());
        rules::GameState& g = m.game;
        g.game_mode = mode;
        g.last_player = mode == rules::mode_solo ? 0 : 5;
        std::memset(g.player_name, ' ', sizeof g.player_name);
        for (unsigned p = 0; p <= g.last_player; ++p) {
            std::memcpy(g.player_name[p], "Player", 6);
            g.player_name[p][6] = static_cast<uint8_t>('1' + p);
            g.player_name[p][7] = 0;
            rules::write24(g.score[p], 1000u * p + (size > p ? data[p] : 0));
        }
        try {
            rules::enter_high_scores(m);
        } catch (const pc::ProgramExit&) {
        }
        bool sound = size == rules::high_score_file_size && rules::high_score_file_sound(input);
        if (!sound && read_back("hs.bad") != input) __builtin_trap();  // the player's file was lost
        if (read_back("hs").size() != rules::high_score_file_size) __builtin_trap();
    }
    return 0;
}
