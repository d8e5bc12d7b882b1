#include "startup/startup.h"

#include <string>

#include "files/file_request.h"
#include "graphics/display_geometry.h"
#include "graphics/picture.h"
#include "message_names.h"
#include "rules/case_data.h"
#include "rules/random.h"
#include "rules/screen_places.h"
#include "rules/screen_text.h"
#include "rules/screens.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace startup {

const char credits[] =
    " by the Hideout team\r"
    "    a chase across thirty-two cities\r"
    "\r"
    "       Press any key to continue";

namespace {

// The case data is the one file the game cannot do without: refuse data the
// rules could not rely on, with one clear line, rather than play on it.
void refuse_case_data(Machine& m, const std::string& fault) {
    graphics::restore_text_mode(m);
    // The fault names counts and cities, never a '$', which would end the line early.
    m.pc.dos_print("hideout: the case data file \"g0\" " + fault + ".\n$");
    m.pc.dos_terminate(1);
}

}  // namespace

bool read_display_option(Machine& m) {
    // The display option "dj" is the one optional file: a failed open skips
    // the read and the close.
    auto& buffer = m.pictures.picture_buffer;
    files::set_file_name(m, "dj");
    m.file_request.file_buffer = buffer;
    m.file_request.file_count = 5;
    if (files::file_open(m)) return false;
    m.file_request.file_moved = 0;
    files::file_read(m);
    files::file_close(m);
    return m.file_request.file_moved >= 2 && buffer[0] == '/' && buffer[1] == 'M';
}

void show_title(Machine& m) {
    auto& buffer = m.pictures.picture_buffer;
    graphics::enter_graphics_mode(m);
    text::set_cursor(m, rules::places::banner.row, rules::places::banner.column);
    text::print_string(m, banner);

    files::load_whole_file(m, "t0", buffer, 4096);
    graphics::draw_picture(m, buffer);
    // The buffer now holds a title picture, not a site picture.
    m.pictures.cached_site_picture = 0xFF;

    text::set_cursor(m, rules::places::credits.row, rules::places::credits.column);
    files::load_whole_file(m, "t1", buffer, 500);
    text::print_string(m, credits);
}

void title_loop(Machine& m) {
    // Each drawing of the animation counts one frame into the generator's
    // low byte; the key that ends the loop is dropped.
    for (;;) {
        graphics::draw_picture(m, m.pictures.picture_buffer);
        m.random_state = static_cast<uint16_t>((m.random_state & 0xFF00) | ((m.random_state + 1) & 0xFF));
        if (m.pc.bios_key_waiting()) {
            m.pc.bios_read_key();
            return;
        }
    }
}

void load_game_data(Machine& m) {
    m.file_request.file_moved = 0;
    rules::load_case_data(m);
    if (m.file_request.file_moved == 0 && !files::file_length_of(m, "g0") &&
        m.file_request.file_error_code != files::error_file_not_found)
        refuse_case_data(m, "cannot be read: " + files::failure_reason(m));
    if (auto fault = rules::case_data_fault(m.case_data, m.file_request.file_moved)) refuse_case_data(m, *fault);
    files::load_whole_file(m, "jj", m.pictures.map_picture, 6000);
    files::load_whole_file(m, "mp", m.pictures.overlay_picture, 1536);
}

void start_up(Machine& m) {
    graphics::select_adapter(m, read_display_option(m));
    show_title(m);
    title_loop(m);
    load_game_data(m);
    rules::seed_random(m);
}

void new_game_question_text(Machine&, rules::ScreenText& out) {
    out.at(rules::places::page_top, "the question");
    out.message(msg::another_case);
}

rules::Screen new_game_or_quit(Machine& m) {
    text::clear_screen(m);
    rules::ConsoleText out(m);
    new_game_question_text(m, out);
    for (;;) {
        uint8_t key = text::wait_key(m);
        if (key == '1') return rules::Screen::start_new_game;
        if (key == '2') return rules::Screen::quit;
    }
}

int run_program(Machine& m) {
    try {
        start_up(m);
        // The rules hand back to the spine at the end of every game.
        rules::Screen next = rules::Screen::start_new_game;
        while (next != rules::Screen::quit) {
            next = rules::run_screens(m, next);
            if (next == rules::Screen::new_game_or_quit) next = new_game_or_quit(m);
        }
        graphics::restore_text_mode(m);
        return 0;
    } catch (const pc::ProgramExit& exit) {
        return exit.status;
    }
}

}  // namespace startup
