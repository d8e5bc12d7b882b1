#include "rules/save_restore.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "files/file_request.h"
#include "machine/machine.h"
#include "message_names.h"
#include "rules/screen_text.h"
#include "text/console.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace rules {

namespace {

constexpr uint16_t save_size = sizeof(GameState);
// A slot file longer than this holds no save: what older versions or other
// programs wrote after the record is small.
constexpr uint32_t largest_slot_file = 64 * 1024;
// Four records of 16 bytes for each of at most 32 cities.
constexpr uint16_t landmark_file_size = 4 * 16 * max_cities;

// The slot prompt: the slot digit '1' to '3', or 0 for Escape.
uint8_t slot_prompt(Machine& m, uint16_t question) {
    text::clear_text_window(m);
    ConsoleText out(m);
    slot_prompt_text(m, out, question);
    for (;;) {
        uint8_t key = text::wait_key(m);
        if (key == text::key_escape) return 0;
        if (key >= '1' && key <= '3') {
            text::put_char(m, key);
            return key;
        }
    }
}

// A name as setup leaves it: one to seven characters that line input
// accepts, its zero byte, then the spaces the field was filled with.
bool sound_name(const uint8_t* name) {
    size_t end = 0;
    while (end < 8 && name[end] != 0) ++end;
    if (end == 0 || end == 8) return false;
    for (size_t i = 0; i < end; ++i)
        if (name[i] < 0x20 || name[i] > 0x7D) return false;
    for (size_t i = end + 1; i < 8; ++i)
        if (name[i] != ' ') return false;
    return true;
}

// Whether `name` is one of the four landmark records of `city` in the
// landmark file: setup copies the first 15 bytes of one of them.
bool landmark_of_city(const uint8_t* name, unsigned city, std::span<const uint8_t> landmarks) {
    for (unsigned k = 0; k < 4; ++k) {
        size_t at = (city * 4u + k) * 16u;
        if (at + 16 <= landmarks.size() && std::memcmp(&landmarks[at], name, 15) == 0) return true;
    }
    return false;
}

// Whether the case's landmark fits its name: one of the hideout city's
// records, the letter count, and what is shown, which is the whole name once
// the case has ended.
std::optional<std::string> landmark_fault(const GameState& g, unsigned c, bool ended,
                                          std::span<const uint8_t> landmarks) {
    const uint8_t* name = g.landmark_name[c];
    const uint8_t* shown = g.landmark_shown[c];
    if (name[15] != 0 || shown[15] != 0) return "a landmark without its end";
    if (!landmark_of_city(name, g.hideout_city[c], landmarks)) return "a landmark that is not one of its city's";
    if (g.landmark_length[c] != std::count_if(name, name + 15, [](uint8_t b) { return b != ' '; }))
        return "a landmark of a wrong length";
    if (g.landmark_hidden[c] > g.landmark_length[c]) return "more hidden letters than the landmark has";
    if (ended) {
        if (std::memcmp(name, shown, 16) != 0) return "an ended case whose landmark is not shown whole";
        if (g.arrest_tries[c] == 0 && g.landmark_hidden[c] != 0) return "a lost case with a letter bonus";
        return std::nullopt;
    }
    if (g.arrest_tries[c] < 1) return "a case in play without an arrest try";
    for (unsigned j = 0; j < 15; ++j) {
        bool fits = name[j] == ' ' ? shown[j] == ' ' : shown[j] == '-' || shown[j] == name[j];
        if (!fits) return "a landmark shown with letters it does not have";
    }
    if (std::count(shown, shown + 15, '-') != g.landmark_hidden[c]) return "a landmark whose hidden letters do not match";
    return std::nullopt;
}

// Whether the sites, agents and finds are as placement made them and the
// rules keep them: every value one that play can reach.
std::optional<std::string> placement_fault(const GameState& g, const CaseData& data) {
    unsigned cities = std::min<unsigned>(data.city_count(), max_cities);  // the loader allows no more
    unsigned posts = 3 * cities;
    auto real_cell = [&](unsigned cell) { return cell / 3 < cities && cell % 3 <= data.site_last(cell / 3); };
    auto real_site_code = [&](uint8_t code) {
        for (unsigned cell = 0; cell < cell_count; ++cell)
            if (real_cell(cell) && data.site_code(cell) == code) return true;
        return false;
    };

    std::array<unsigned, max_cities> hiding_places{}, free_agents{};
    std::array<unsigned, 128> informants{}, untracked{};
    unsigned unseen = 0;
    for (unsigned cell = 0; cell < cell_count; ++cell) {
        uint8_t state = g.site_state[cell];
        if (state == site_empty) continue;
        if (!real_cell(cell)) return "something at a site that does not exist";
        if (state == site_agent) {
            ++hiding_places[cell / 3];
        } else if (state == site_find_unseen) {
            ++unseen;
        } else if (state >= 0x80) {
            if ((state ^ 0xFFu) >= posts) return "an informant on an agent post that does not exist";
            ++informants[state ^ 0xFFu];
        } else if (state != site_find_known) {
            return "a site of an unknown kind";
        }
    }

    unsigned captured = 0;
    for (unsigned k = 0; k < g.agent_count; ++k) {
        unsigned post = g.agent_post[k] & 0x7Fu;
        if (post >= posts) return "an agent at a post that does not exist";
        bool is_captured = g.agent_post[k] & 0x80;
        captured += is_captured;
        if (!is_captured) ++free_agents[post / 3];
        if (g.agent_tracker[k] == no_tracker) {
            ++untracked[post];
        } else {
            if (g.agent_tracker[k] > g.last_player) return "a tip held by nobody who plays";
            if (g.agent_age[k] > 9) return "a tip older than the reward table";
        }
    }
    if (hiding_places != free_agents) return "hiding places that do not match the agents at large";
    if (informants != untracked) return "informants that do not match the agents nobody tracks";

    unsigned listed = g.find_last == empty_find_list ? 0u : g.find_last + 1u;
    if (g.find_last != empty_find_list && listed > g.agent_count) return "a find list past its end";
    if (listed + unseen != g.agent_count) return "finds that do not match the agents";
    unsigned redeemed = 0;
    for (unsigned i = 0; i < listed; ++i) {
        uint8_t code = g.find_list[i] & 0x7F;
        if (!real_site_code(code)) return "a find at a kind of site that does not exist";
        if (g.find_list[i] & 0x80) {
            ++redeemed;
            continue;
        }
        // Each find still to be redeemed is a known find at a site of its kind.
        unsigned waiting = 0, known = 0;
        for (unsigned j = 0; j < listed; ++j) waiting += g.find_list[j] == code;
        for (unsigned cell = 0; cell < cell_count; ++cell)
            known += g.site_state[cell] == site_find_known && data.site_code(cell) == code;
        if (waiting != known) return "recorded finds that do not match the known finds";
    }
    unsigned known_cells = static_cast<unsigned>(std::count(g.site_state, g.site_state + cell_count, site_find_known));
    if (known_cells != listed - redeemed) return "recorded finds that do not match the known finds";

    // Every redeem spends a capture; one that reveals letters takes one from
    // the pool, which stays at least the number of finds still to redeem.
    unsigned held = 0;
    for (unsigned p = 0; p <= g.last_player; ++p) held += g.captures[p];
    if (held + redeemed != captured) return "captures that do not match the captured agents";
    if (g.letters_pool > g.agent_count || g.letters_pool + redeemed < g.agent_count)
        return "a letter pool that does not match the finds";
    return std::nullopt;
}

}  // namespace

void slot_prompt_text(Machine&, ScreenText& out, uint16_t question) {
    out.at(places::text_window, "the slot prompt");
    out.message(question);
    out.message(msg::which_slot);
    out.typed("1");  // the slot's digit, echoed once it is chosen
}

std::optional<std::string> game_state_fault(const GameState& g, const CaseData& data,
                                            std::span<const uint8_t> landmarks) {
    unsigned cities = std::min<unsigned>(data.city_count(), max_cities);
    if (g.game_mode != mode_solo && g.game_mode != mode_team && g.game_mode != mode_competitive)
        return "an unknown game mode";
    if (g.last_player > 5) return "more than six players";
    if (g.game_mode == mode_solo && g.last_player != 0) return "a one-player game with several players";
    if (g.game_mode != mode_solo && g.last_player == 0) return "a shared game of one player";
    if (g.current_player > g.last_player) return "a current player who does not play";
    if (g.agent_count != std::min<unsigned>(7u + g.last_player, max_agents)) return "a wrong number of agents";
    bool anyone_active = false;
    unsigned start_budget = 46 - 5 * (g.last_player + 1u);
    for (unsigned p = 0; p <= g.last_player; ++p) {
        if (g.player_active[p] > 1) return "a player neither active nor retired";
        if (g.game_mode == mode_team && !g.player_active[p]) return "a team game with a retired player";
        anyone_active = anyone_active || g.player_active[p];
        if (g.player_city[p] >= cities) return "a player in a city that does not exist";
        if (g.player_site[p] > 2) return "a player at a site that does not exist";
        if (!sound_name(g.player_name[p])) return "a name that line input cannot give";
        if (g.budget[p] > start_budget || (start_budget - g.budget[p]) % 10 != 0)
            return "a budget that paid captures cannot leave";
        // Until a case ends, a score is the sum of capture rewards.
        uint32_t score = read24(g.score[p]);
        if (g.player_active[p] && (score % 100 != 0 || score > 1000u * g.agent_count))
            return "a score that captures cannot make";
    }
    if (!anyone_active || !g.player_active[g.current_player]) return "a turn for a player who has retired";
    unsigned cases = g.game_mode == mode_team ? 1 : g.last_player + 1u;
    for (unsigned c = 0; c < cases; ++c) {
        if (g.hideout_city[c] >= cities) return "a hideout in a city that does not exist";
        if (g.arrest_tries[c] > 3) return "more than three arrest tries";
        bool ended = g.game_mode != mode_team && !g.player_active[c];
        if (auto fault = landmark_fault(g, c, ended, landmarks)) return fault;
    }
    return placement_fault(g, data);
}

std::optional<std::string> saved_game_fault(Machine& m, const GameState& g) {
    std::array<uint8_t, landmark_file_size> landmarks{};
    m.file_request.file_moved = 0;
    files::load_whole_file(m, "xa", landmarks, landmark_file_size);
    return game_state_fault(g, m.case_data, std::span<const uint8_t>(landmarks).first(m.file_request.file_moved));
}

void save_prompt(Machine& m) {
    uint8_t slot = slot_prompt(m, msg::save_heading);
    if (slot == 0) return;
    char name[3] = {'g', static_cast<char>(slot), 0};
    // A file far larger than any save is not one: it is kept aside, not
    // copied behind the record at every save.
    auto length = files::file_length_of(m, name);
    bool huge = length && *length > largest_slot_file;
    if (huge && !files::keep_unusable_file(m, name)) return;
    files::replace_file(m, name, m.game.bytes(), !huge);
}

RestoreResult restore_prompt(Machine& m) {
    uint8_t slot = slot_prompt(m, msg::restore_heading);
    if (slot == 0) return RestoreResult::cancelled;
    char name[3] = {'g', static_cast<char>(slot), 0};
    // A save keeps whatever followed the record in an older file: the record
    // is the first 484 bytes of a file of at least that size.
    auto length = files::file_length_of(m, name);
    if (!length || *length < save_size || *length > largest_slot_file) return RestoreResult::cancelled;
    GameState loaded = m.game;
    m.file_request.file_moved = 0;
    files::load_whole_file(m, name, loaded.bytes(), save_size);
    if (m.file_request.file_moved != save_size || saved_game_fault(m, loaded))
        return RestoreResult::cancelled;
    m.game = loaded;
    return RestoreResult::restored;
}

}  // namespace rules
