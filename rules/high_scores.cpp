#include "rules/high_scores.h"

#include "files/file_request.h"
#include "message_names.h"
#include "rules/high_score_table.h"
#include "rules/screen_places.h"
#include "rules/site_visit.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/fields.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace rules {

namespace {

// Prints text bytes up to their zero byte, never past `limit` bytes.
void print_text(Machine& m, const uint8_t* bytes, size_t limit) {
    for (size_t i = 0; i < limit && bytes[i] != 0; ++i) text::put_char(m, bytes[i]);
}

void show_score(Machine& m, const uint8_t* entry) {
    write24(m.game.number_register, static_cast<uint32_t>(entry[0] | entry[1] << 8));
    text::print_message(m, msg::table_score);
}

void show_score_table(Machine& m, size_t table, TextPlace (*place)(unsigned k)) {
    const HighScoreTable& t = m.rules.high_scores;
    for (uint8_t k = 0; k < 3; ++k) {
        const uint8_t* entry = &t[table + score_entry_size * k];
        text::set_cursor(m, place(k).row, place(k).column);
        print_text(m, entry + 2, 8);
        show_score(m, entry);
    }
}

void show_team_table(Machine& m) {
    const HighScoreTable& t = m.rules.high_scores;
    for (uint8_t k = 0; k < 3; ++k) {
        const uint8_t* entry = &t[team_scores_offset + score_entry_size * k];
        TextPlace place = places::team_entry(k);
        size_t block = entry[2];
        bool inside = block + team_name_block_size <= t.size();
        text::set_cursor(m, place.row, place.column);
        if (inside) print_text(m, &t[block], 24);
        show_score(m, entry);
        text::set_cursor(m, static_cast<uint8_t>(place.row + 1), place.column);
        if (inside) print_text(m, &t[block + 24], 24);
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
        !high_score_file_sound(loaded)) {
        m.rules.high_scores = built_in_high_scores();
        return HighScoreRead::damaged;
    }
    m.rules.high_scores = loaded;
    return HighScoreRead::read;
}

void store_high_scores(Machine& m, HighScoreRead before) {
    if (before == HighScoreRead::unreadable) return;
    if (before == HighScoreRead::damaged && !files::keep_unusable_file(m, "hs")) return;
    files::replace_file(m, "hs", m.rules.high_scores, false);
}

Screen enter_high_scores(Machine& m) {
    HighScoreRead before = read_high_scores(m);
    enter_results(m.rules.high_scores, m.game);
    store_high_scores(m, before);

    text::clear_screen(m);
    m.messages.fixed_width_numbers = 1;
    m.messages.field_selector = text::field_number;
    text::set_cursor(m, places::solo_heading.row, places::solo_heading.column);
    text::print_message(m, msg::solo_high_scores);
    show_score_table(m, solo_scores_offset, places::solo_entry);
    text::set_cursor(m, places::team_heading.row, places::team_heading.column);
    text::print_message(m, msg::team_high_scores);
    show_team_table(m);
    text::set_cursor(m, places::rival_heading.row, places::rival_heading.column);
    text::print_message(m, msg::rival_high_scores);
    show_score_table(m, competitive_scores_offset, places::rival_entry);
    press_key_prompt(m, places::high_scores_prompt.row);
    m.messages.fixed_width_numbers = 0;
    return Screen::new_game_or_quit;
}

}  // namespace rules
