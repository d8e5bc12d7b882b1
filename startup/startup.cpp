#include "startup/startup.h"

#include <cstdio>
#include <string>

#include "files/file_request.h"
#include "graphics/display_geometry.h"
#include "graphics/picture.h"
#include "rules/case_data.h"
#include "rules/random.h"
#include "startup/machine.h"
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
    std::string line = "hideout: the case data file \"g0\" " + fault + ".\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
    m.pc.dos_terminate(1);
}

}  // namespace

void start_up(Machine& m) {
    auto& buffer = m.pictures.picture_buffer;

    // 1-2. The display option "dj" is the one optional file.
    files::set_file_name(m, "dj");
    m.file_request.file_buffer = buffer;
    m.file_request.file_count = 5;
    bool display_option = false;
    if (!files::file_open(m)) {
        m.file_request.file_moved = 0;
        files::file_read(m);
        files::file_close(m);
        display_option = m.file_request.file_moved >= 2 && buffer[0] == '/' && buffer[1] == 'M';
    }
    graphics::select_adapter(m, display_option);

    // 3-4. Graphics mode and the maker's word.
    graphics::enter_graphics_mode(m);
    text::set_cursor(m, 12, 15);
    text::print_string(m, banner);

    // 5-6. The title picture; the buffer then holds no site picture.
    files::load_whole_file(m, "t0", buffer, 4096);
    graphics::draw_picture(m, buffer);
    m.pictures.cached_site_picture = 0xFF;

    // 7. The credits under the animated title.
    text::set_cursor(m, 20, 0);
    files::load_whole_file(m, "t1", buffer, 500);
    text::print_string(m, credits);

    // 8. The title loop counts frames into the generator's low byte.
    for (;;) {
        graphics::draw_picture(m, buffer);
        m.random_state = static_cast<uint16_t>((m.random_state & 0xFF00) | ((m.random_state + 1) & 0xFF));
        if (m.pc.bios_key_waiting()) {
            m.pc.bios_read_key();
            break;
        }
    }

    // 9. The case data, checked before anything relies on it.
    m.file_request.file_moved = 0;
    rules::load_case_data(m);
    if (auto fault = rules::case_data_fault(m.case_data, m.file_request.file_moved)) refuse_case_data(m, *fault);

    // 10-11. The map, the overlay, and the seed.
    files::load_whole_file(m, "jj", m.pictures.map_picture, 6000);
    files::load_whole_file(m, "mp", m.pictures.overlay_picture, 1536);
    rules::seed_random(m);
}

rules::Screen new_game_or_quit(Machine& m) {
    text::clear_screen(m);
    text::print_message(m, 0x36);
    for (;;) {
        uint8_t key = text::wait_key(m);
        if (key == '1') return rules::Screen::start_new_game;
        if (key == '2') return rules::Screen::quit;
    }
}

int run_program(Machine& m) {
    try {
        start_up(m);
        rules::run_screens(m, rules::Screen::start_new_game);
        graphics::restore_text_mode(m);
        return 0;
    } catch (const pc::ProgramExit& exit) {
        return exit.status;
    }
}

}  // namespace startup
