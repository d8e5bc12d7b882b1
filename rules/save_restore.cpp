#include "rules/save_restore.h"

#include <algorithm>
#include <cstring>

#include "files/file_request.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace rules {

namespace {

constexpr uint16_t save_size = sizeof(GameState);

// The slot prompt: the slot digit '1' to '3', or 0 for Escape.
uint8_t slot_prompt(Machine& m, uint16_t question) {
    text::clear_text_window(m);
    text::print_message(m, question);
    text::print_message(m, 0x32);
    for (;;) {
        uint8_t key = text::wait_key(m);
        if (key == text::key_escape) return 0;
        if (key >= '1' && key <= '3') {
            text::put_char(m, key);
            return key;
        }
    }
}

bool has_zero_byte(const uint8_t* bytes, size_t size) {
    return std::memchr(bytes, 0, size) != nullptr;
}

}  // namespace

std::optional<std::string> game_state_fault(const GameState& g, const CaseData& data) {
    unsigned cities = data.city_count();
    if (g.game_mode != mode_solo && g.game_mode != mode_team && g.game_mode != mode_competitive)
        return "an unknown game mode";
    if (g.last_player > 5) return "more than six players";
    if (g.game_mode == mode_solo && g.last_player != 0) return "a one-player game with several players";
    if (g.game_mode != mode_solo && g.last_player == 0) return "a shared game of one player";
    if (g.current_player > g.last_player) return "a current player who does not play";
    if (g.agent_count != std::min<unsigned>(7u + g.last_player, max_agents)) return "a wrong number of agents";
    if (g.find_last != empty_find_list && g.find_last >= max_agents) return "a find list past its end";
    bool anyone_active = false;
    for (unsigned p = 0; p <= g.last_player; ++p) {
        if (g.player_active[p] > 1) return "a player neither active nor retired";
        anyone_active = anyone_active || g.player_active[p];
        if (g.player_city[p] >= cities) return "a player in a city that does not exist";
        if (g.player_site[p] > 2) return "a player at a site that does not exist";
        if (!has_zero_byte(g.player_name[p], 8)) return "a name without its end";
    }
    if (!anyone_active || !g.player_active[g.current_player]) return "a turn for a player who has retired";
    unsigned cases = g.game_mode == mode_team ? 1 : g.last_player + 1u;
    for (unsigned c = 0; c < cases; ++c) {
        if (g.hideout_city[c] >= cities) return "a hideout in a city that does not exist";
        if (g.arrest_tries[c] > 3) return "more than three arrest tries";
        if (g.landmark_name[c][15] != 0 || g.landmark_shown[c][15] != 0) return "a landmark without its end";
        if (g.landmark_length[c] > 15 || g.landmark_hidden[c] > g.landmark_length[c])
            return "a landmark of a wrong length";
        unsigned dashes = static_cast<unsigned>(std::count(g.landmark_shown[c], g.landmark_shown[c] + 15, '-'));
        if (dashes != g.landmark_hidden[c]) return "a landmark whose hidden letters do not match";
    }
    for (unsigned k = 0; k < g.agent_count; ++k)
        if (g.agent_tracker[k] != no_tracker && g.agent_age[k] > 9) return "a tip older than the reward table";
    // Every state-2 site still to be found must fit into the find list.
    unsigned unseen = static_cast<unsigned>(std::count(g.site_state, g.site_state + cell_count, site_find_unseen));
    unsigned listed = g.find_last == empty_find_list ? 0u : g.find_last + 1u;
    if (listed + unseen > max_agents) return "more finds than the find list holds";
    return std::nullopt;
}

void save_prompt(Machine& m) {
    uint8_t slot = slot_prompt(m, 0x30);
    if (slot == 0) return;
    char name[3] = {'g', static_cast<char>(slot), 0};
    files::replace_file(m, name, m.game.bytes(), true);
}

RestoreResult restore_prompt(Machine& m) {
    uint8_t slot = slot_prompt(m, 0x31);
    if (slot == 0) return RestoreResult::cancelled;
    char name[3] = {'g', static_cast<char>(slot), 0};
    if (files::file_length_of(m, name) != save_size) return RestoreResult::cancelled;
    GameState loaded = m.game;
    m.file_request.file_moved = 0;
    files::load_whole_file(m, name, loaded.bytes(), save_size);
    if (m.file_request.file_moved != save_size || game_state_fault(loaded, m.case_data))
        return RestoreResult::cancelled;
    m.game = loaded;
    return RestoreResult::restored;
}

}  // namespace rules
