#include "rules/high_scores.h"

#include <algorithm>
#include <cstring>

#include "files/file_request.h"
#include "message_names.h"
#include "rules/screen_places.h"
#include "rules/screen_text.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/fields.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace rules {

// The tables: checking a file, entering a game's results.

namespace {

uint16_t word_at(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

void put_word(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

uint8_t shown_as_text(uint8_t byte) { return byte == 0 ? ' ' : byte; }

// The entry the score goes in at: the first whose score is strictly lower,
// or none (3) when every entry is as high or higher.
size_t place_for(const HighScoreTable& t, size_t table, uint16_t score) {
    for (size_t k = 0; k < 3; ++k)
        if (word_at(&t[table + score_entry_size * k]) < score) return k;
    return 3;
}

// Moves entries k .. 1 down by one, dropping entry 2; entry k is then free.
void open_entry(HighScoreTable& t, size_t table, size_t k) {
    if (k >= 2) return;
    uint8_t* base = &t[table];
    std::memmove(base + score_entry_size * (k + 1), base + score_entry_size * k,
                 score_entry_size * (2 - k));
}

void enter_player(HighScoreTable& t, size_t table, uint16_t score, const uint8_t* name) {
    size_t k = place_for(t, table, score);
    if (k == 3) return;
    open_entry(t, table, k);
    uint8_t* entry = &t[table + score_entry_size * k];
    put_word(entry, score);
    for (size_t i = 0; i < 7; ++i) entry[2 + i] = shown_as_text(name[i]);
}

void enter_team(HighScoreTable& t, const GameState& g, uint16_t score) {
    size_t table = team_scores_offset;
    size_t k = place_for(t, table, score);
    if (k == 3) return;
    // The dropped entry's name block is reused for the new entry.
    uint8_t block = t[table + score_entry_size * 2 + 2];
    open_entry(t, table, k);
    uint8_t* entry = &t[table + score_entry_size * k];
    put_word(entry, score);
    entry[2] = block;
    entry[4] = static_cast<uint8_t>(g.last_player);
    // A sound table points only at the three blocks; anything else is kept
    // inside the file's bytes.
    if (block + team_name_block_size > t.size()) return;
    const uint8_t* names = &g.player_name[0][0];
    for (size_t i = 0; i < team_name_block_size; ++i) t[block + i] = shown_as_text(names[i]);
    t[block + 23] = 0;
    t[block + 47] = 0;
}

}  // namespace

bool high_score_file_sound(std::span<const uint8_t> bytes) {
    if (bytes.size() != high_score_file_size) return false;
    std::array<uint16_t, 3> blocks{};
    for (size_t k = 0; k < 3; ++k) blocks[k] = word_at(&bytes[team_scores_offset + score_entry_size * k]+ 2);
    std::sort(blocks.begin(), blocks.end());
    for (size_t k = 0; k < 3; ++k)
        if (blocks[k] != team_name_block_offsets[k]) return false;
    return true;
}

size_t table_offset_for_mode(uint16_t game_mode) {
    return static_cast<size_t>(static_cast<uint8_t>(game_mode + 1)) * 30;
}

uint16_t table_score(uint32_t total) { return static_cast<uint16_t>(std::min<uint32_t>(total, 0xFFFF)); }

void enter_results(HighScoreTable& t, const GameState& g) {
    size_t table = table_offset_for_mode(g.game_mode);
    if (table == team_scores_offset) {
        enter_team(t, g, table_score(read24(g.score[0])));
        return;
    }
    // Only the three known tables are written; a mode that names none enters nothing.
    if (table != solo_scores_offset && table != competitive_scores_offset) return;
    for (int p = std::min<int>(g.last_player, max_players - 1); p >= 0; --p)
        enter_player(t, table, table_score(read24(g.score[p])), g.player_name[p]);
}

// Reading and storing "hs", and the screen that shows the tables.

namespace {

// The widest names the tables print: one player's, and a row of a team's.
constexpr std::string_view widest_entry_name = "WWWWWWW";
constexpr std::string_view widest_team_row = "WWWWWWW WWWWWWW WWWWWWW";

void show_score(Machine& m, ScreenText& out, const uint8_t* entry) {
    write24(m.game.number_register, static_cast<uint32_t>(entry[0] | entry[1] << 8));
    out.message(msg::table_score, Field::number);
}

void show_score_table(Machine& m, ScreenText& out, size_t table, TextPlace (*place)(unsigned k)) {
    const HighScoreTable& t = m.rules.high_scores;
    for (uint8_t k = 0; k < 3; ++k) {
        const uint8_t* entry = &t[table + score_entry_size * k];
        out.row_item(place(k), "a score entry");
        out.kept_text({entry + 2, 8}, widest_entry_name);
        show_score(m, out, entry);
    }
}

void show_team_table(Machine& m, ScreenText& out) {
    const HighScoreTable& t = m.rules.high_scores;
    for (uint8_t k = 0; k < 3; ++k) {
        const uint8_t* entry = &t[team_scores_offset + score_entry_size * k];
        TextPlace place = places::team_entry(k);
        size_t block = entry[2];
        bool inside = block + team_name_block_size <= t.size();
        out.row_item(place, "a team entry");
        if (inside) out.kept_text({&t[block], 24}, widest_team_row);
        show_score(m, out, entry);
        out.row_item({static_cast<uint8_t>(place.row + 1), place.column}, "a team entry");
        if (inside) out.kept_text({&t[block + 24], 24}, widest_team_row);
    }
}

}  // namespace

HighScoreRead read_high_scores(Machine& m) {
    auto length = files::file_length_of(m, "hs");
    if (!length)
        return m.file_request.file_error_code == files::error_file_not_found ? HighScoreRead::missing
                                                                                  : HighScoreRead::unreadable;
    HighScoreTable loaded{};
    files::set_file_name(m, "hs");
    m.file_request.file_buffer = loaded;
    m.file_request.file_count = static_cast<uint16_t>(loaded.size());
    m.file_request.file_moved = 0;
    bool failed = files::file_open(m);
    failed = files::file_read(m) || failed;
    files::file_close(m);
    if (failed) return HighScoreRead::unreadable;
    if (*length != high_score_file_size || m.file_request.file_moved != high_score_file_size ||
        !high_score_file_sound(loaded))
        return HighScoreRead::damaged;
    m.rules.high_scores = loaded;
    return HighScoreRead::read;
}

void store_high_scores(Machine& m, HighScoreRead before) {
    // What the game cannot read it never writes over; the player is told.
    if (before == HighScoreRead::unreadable) return files::report_not_saved(m, "hs", "the file there cannot be read");
    if (before == HighScoreRead::damaged && !files::keep_unusable_file(m, "hs"))
        return files::report_not_saved(m, "hs", "the damaged file there could not be kept aside");
    files::replace_file(m, "hs", m.rules.high_scores, false);
}

void high_scores_text(Machine& m, ScreenText& out) {
    out.row_item(places::solo_heading, "the solo heading");
    out.message(msg::solo_high_scores);
    show_score_table(m, out, solo_scores_offset, places::solo_entry);
    out.row_item(places::team_heading, "the team heading");
    out.message(msg::team_high_scores);
    show_team_table(m, out);
    out.row_item(places::rival_heading, "the competitive heading");
    out.message(msg::rival_high_scores);
    show_score_table(m, out, competitive_scores_offset, places::rival_entry);
}

Screen enter_high_scores(Machine& m) {
    HighScoreRead before = read_high_scores(m);
    enter_results(m.rules.high_scores, m.game);
    store_high_scores(m, before);

    text::clear_screen(m);
    m.messages.fixed_width_numbers = 1;
    m.messages.field_selector = text::field_number;
    ConsoleText out(m);
    high_scores_text(m, out);
    text::wait_key(m);
    m.messages.fixed_width_numbers = 0;
    return Screen::new_game_or_quit;
}

}  // namespace rules
